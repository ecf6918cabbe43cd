#pragma once
// Runs the built carbook-tool on files in a fresh temporary folder.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tooltest {

// AddressSanitizer reserves far more address space than a memory limit of a
// test allows and holds freed memory back: in its build, a test checks what
// the tool says under such a limit without setting it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Result {
  int status = -1;         // the exit status; -1 when the process did not exit
  int signal = 0;          // the signal that ended it, if one did
  long maxResidentKb = 0;  // the most memory it held at once
  std::string out, err;
};

// Bytes from hex digits, spaces ignored: "41 42 02".
std::string hex(const std::string& digits);

class ToolTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The tool with these arguments; stdin is empty. `beforeExec` runs in the
  // child just before the tool starts (to set a resource limit, say).
  Result run(const std::vector<std::string>& args, const std::function<void()>& beforeExec = nullptr) const;
  // A path inside the test's folder.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;
  bool exists(const std::string& name) const;

  // create-registry in the test's folder; districts.bas and the others.
  void makeRegistry() const;
  // The tool with these arguments must succeed.
  void ok(const std::vector<std::string>& args) const;
  // A new folder `dir` of create-registry's empty tables; its path.
  std::string emptyRegistry(const std::string& dir) const;
  // A registry in the new folder `dir` as an operator's months with the file
  // verbs leave it: records added, renamed, changed and deleted, a district
  // with its stations and cars gone, cars added after the deletes. Ids have
  // gaps, counters run past the last id, updates leave journals beside the
  // tables; check finds it clean. Its path.
  std::string workedRegistry(const std::string& dir) const;
  // The bytes of the four tables in the folder `dir` of the test's folder,
  // by file name; a missing table is not in it.
  std::map<std::string, std::string> tables(const std::string& dir) const;
  // "" when the folders `a` and `b` of the test's folder hold the same four
  // tables byte for byte; else the first that differs, and where.
  std::string tableDifference(const std::string& a, const std::string& b) const;

 private:
  std::string dir_;
};

}  // namespace tooltest
