#pragma once
// Registries on the test server for the server backend's own tests, and the
// look at them the backend does not give: the counters, a session of the
// administrator's, a statement waiting for a lock.

#include <memory>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "support/test_server.h"

namespace fixture {

// A new empty registry in a fresh database of the shared server (its URI in
// `uri`, when given).
std::unique_ptr<registry::Registry> serverRegistry(std::string* uri = nullptr);
// The registry at `uri`, opened as the program opens it; the test fails
// when it cannot be.
std::unique_ptr<registry::Registry> openRegistry(const std::string& uri);
// An empty registry made in the database at `uri`.
std::unique_ptr<registry::Registry> createRegistry(const std::string& uri);

// The counters the server holds.
registry::Counters serverCounters(const std::string& uri);
void setServerCounter(const std::string& uri, const char* table, int next);

// Waits (up to 10 s) until a session (but the one of process `other`) runs
// a statement holding `text` and waits for a lock; its process id on the
// server. Throws when none does.
int waitForBlockedStatement(const std::string& uri, const std::string& text, int other = 0);

// Everything a registry holds, read through its own reads, as one text per
// record ("district 3 Центр"), for comparing two registries.
std::vector<std::string> everything(registry::Registry& registry);

}  // namespace fixture
