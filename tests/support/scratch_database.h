#pragma once
// The server backend's half of the scratch registry: a database of the test
// server made from what the test wrote. Built with the server backend only.
//
// A table the test writes goes to its file first; the next use of the
// registry carries it into a new database together with everything the
// server held, so a test that writes several tables, or writes one behind
// the window's back, works on one database per such step.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "registry/schema.h"
#include "support/registry_fixture.h"

namespace fixture {

class ScratchDatabase {
 public:
  // The table's file in `datas` was written.
  void written(const registry::TableSchema& table) { written_.insert(&table); }
  // The registry, with every table written so far in it.
  registry::Registry& registry();
  // Its database's URI, for a process of its own.
  const std::string& uri();

 private:
  std::set<const registry::TableSchema*> written_;
  bool made_ = false;
  std::string uri_;
  std::unique_ptr<registry::Registry> registry_;
};

// A registry for registry::use() that works on the database's registry as
// it stands at each call.
std::unique_ptr<registry::Registry> registryOn(std::shared_ptr<ScratchDatabase> database);

// Everything the registry holds.
registry::Contents contentsOf(registry::Registry& registry);
// The table's records as fixture::read gives a file's.
std::vector<Record> recordsOf(const registry::Contents& contents, const registry::TableSchema& table);
// The table's counter and records, one line each: what its file's bytes
// would tell.
std::string textOf(const registry::Contents& contents, const registry::TableSchema& table);

}  // namespace fixture
