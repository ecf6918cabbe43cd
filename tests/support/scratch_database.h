#pragma once
// The server backend's half of the scratch registry: a new database of the
// test server holding given records, and a server registry read whole and
// told as the folder's records are. Built with the server backend only.

#include <memory>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "registry/schema.h"
#include "support/registry_fixture.h"

namespace fixture {

// A fresh database of the test server made a registry holding `contents`
// (ids, order and counters as they are): its URI.
std::string databaseWith(const registry::Contents& contents);
// The registry in that database, opened as the program opens one.
std::unique_ptr<registry::Registry> openDatabase(const std::string& uri);
// Everything the registry holds.
registry::Contents contentsOf(registry::Registry& registry);

// `contents` with the table's records and counter taken from its file in
// `datas`, as fixture::write made it.
registry::Contents withTableOf(registry::Contents contents, const registry::TableSchema& table);
// The table's records as fixture::read gives a file's.
std::vector<Record> recordsOf(const registry::Contents& contents, const registry::TableSchema& table);
// The table's counter and records, one line each: what its file's bytes
// would tell.
std::string textOf(const registry::Contents& contents, const registry::TableSchema& table);

}  // namespace fixture
