#pragma once
// A scratch registry for registry and window tests: a fresh temporary folder
// made the current directory (with a `datas` folder unless asked not to),
// and as the registry the windows work on either that `datas` folder or, on
// the server backend, a fresh database of the test server. Tables are
// written and read back as UTF-8 records the same way on both.
//
// On the server, a table is written as a file first and then carried into
// a new database with the rest of what the server holds, when the registry
// is next used: so a test writes "behind the window's back" on either
// backend alike. Records are read back from the server.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "registry/records.h"
#include "registry/registry.h"
#include "registry/schema.h"
#include "support/results.h"

namespace fixture {

class ScratchDatabase;

enum class Backend { kFolder, kServer };

// Field name -> value, UTF-8.
using Record = std::map<std::string, std::string>;

// The backends this build tests: the folder, and the server when the build
// has the server backend.
std::vector<Backend> backends();
std::string backendName(const ::testing::TestParamInfo<Backend>& info);
inline void PrintTo(Backend backend, std::ostream* out) {
  *out << (backend == Backend::kFolder ? "Folder" : "Server");
}

class WorkDir {
 public:
  // On the backend of the WorkDir this one is made inside, the folder when
  // none is.
  WorkDir();
  explicit WorkDir(Backend backend);
  // The folder backend, without a `datas` folder when !withDatas.
  explicit WorkDir(bool withDatas);
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::string& path() const { return path_; }
  Backend backend() const { return backend_; }
  // The server's database with what the test wrote, for a process of its
  // own to connect to; empty on the folder.
  std::string database() const;

 private:
  friend void write(const registry::TableSchema& table, const std::vector<Record>& records);
  void makeCurrent(bool withDatas);
  // Makes this one's registry the one the windows work on.
  void useRegistry() const;

  Backend backend_;
  std::string path_;
  std::string previous_;
  std::shared_ptr<ScratchDatabase> database_;
  WorkDir* enclosing_;
};

// The backend of the innermost WorkDir.
Backend backend();
// Whether it is the folder: what only a folder has (files, their bytes,
// their absence, damage to them) is looked at only there.
inline bool onFolder() {
  return backend() == Backend::kFolder;
}

// Creates the table and appends the records in order (ids 0, 1, 2, ...),
// in place of what the table held.
void write(const registry::TableSchema& table, const std::vector<Record>& records);
// Every record in file order, every field as UTF-8 text.
std::vector<Record> read(const registry::TableSchema& table);
// The table's whole content: on the folder its file's bytes, empty when
// missing; on the server its records and counter.
std::string bytes(const registry::TableSchema& table);
// Whether the table is there: every table of a server's registry is.
bool fileExists(const registry::TableSchema& table);
// The table's file becomes a folder: it can no longer be read, made or
// written. The folder's only.
void block(const registry::TableSchema& table);

// A car of that number at station 0 of district 0, model "Volvo", owner
// "owner".
registry::Car carNumbered(const std::string& number);

// UTF-8 to Windows-1251, for comparing with control contents.
std::string cp(const std::string& utf8);

// A fixture made on the backend its test runs on: the test's parameter,
// in force before the fixture's members are made. `Fixture` takes the
// backend in its constructor.
template <class Fixture>
class OnEachBackend : public Fixture, public ::testing::WithParamInterface<Backend> {
 protected:
  OnEachBackend() : Fixture(::testing::WithParamInterface<Backend>::GetParam()) {}
};

// A working directory and its registry, for the registry's own tests.
class RegistryTest : public ::testing::Test {
 protected:
  explicit RegistryTest(Backend backend = Backend::kFolder) : dir(backend) {}
  WorkDir dir;
};

}  // namespace fixture

// Runs the TEST_Ps of a suite on each backend: Suite.Name/Folder,
// Suite.Name/Server.
#define INSTANTIATE_ON_EACH_BACKEND(Suite) \
  INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(::fixture::backends()), ::fixture::backendName)

namespace registry {

// An outcome by its name in a test's message.
inline void PrintTo(Outcome outcome, std::ostream* out) {
  static const char* const kNames[] = {"Done", "MissingTable", "NumberTaken", "StationGone"};
  *out << kNames[static_cast<int>(outcome)];
}

}  // namespace registry
