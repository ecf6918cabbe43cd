#pragma once
// The full registry (full_registry.h) on the server whose socket folder
// CARBOOK_BENCH_PGHOST names (./bench.sh starts one): a database made as a
// registry's, the schema made by the backend's create() and the folder's
// registry loaded by its bulk load, once per process. The benchmarks get the
// registry as the windows get it, and a plain libpq session beside it for
// the yardsticks and for putting back what a benchmark changed.

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "registry/registry.h"

namespace bench::server {

class Database {
 public:
  // Made on the first call; a failure ends the process with its reason.
  static Database& get();

  registry::Registry& registry() { return *registry_; }
  PGconn* raw() const { return raw_.get(); }

  // A statement on the raw session that must succeed; its result.
  using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
  Result exec(const char* sql, const std::vector<std::string>& params = {}) const;

 private:
  Database();
  static Result run(PGconn* connection, const char* sql, const std::vector<std::string>& params = {});
  std::unique_ptr<registry::Registry> registry_;
  std::unique_ptr<PGconn, decltype(&PQfinish)> raw_{nullptr, &PQfinish};
};

}  // namespace bench::server
