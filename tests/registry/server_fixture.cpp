#include "registry/server_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "registry/location.h"
#include "support/results.h"

namespace fixture {

std::unique_ptr<registry::Registry> createRegistry(const std::string& uri) {
  registry::Result<std::unique_ptr<registry::Registry>> opened = registry::openForCreate(uri);
  if (!opened) throw std::runtime_error(opened.status().reason());
  if (const registry::Status made = (*opened)->create(); !made) throw std::runtime_error(made.reason());
  return std::move(*opened);
}

std::unique_ptr<registry::Registry> serverRegistry(std::string* uri) {
  const std::string database = freshDatabase();
  if (uri) *uri = database;
  return createRegistry(database);
}

std::unique_ptr<registry::Registry> openRegistry(const std::string& uri) {
  registry::Result<std::unique_ptr<registry::Registry>> opened = registry::open(uri);
  if (!opened) throw std::runtime_error(opened.status().reason());
  return std::move(*opened);
}

registry::Counters serverCounters(const std::string& uri) {
  Connection c = connect(uri);
  Result r = exec(c.get(), "SELECT name, next FROM carbook.counters");
  registry::Counters counters;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    const std::string name = PQgetvalue(r.get(), i, 0);
    const auto next = static_cast<std::uint16_t>(std::stoi(PQgetvalue(r.get(), i, 1)));
    if (name == "districts") counters.districts = next;
    if (name == "models") counters.models = next;
    if (name == "stations") counters.stations = next;
    if (name == "cars") counters.cars = next;
  }
  return counters;
}

void setServerCounter(const std::string& uri, const char* table, int next) {
  Connection c = connect(uri);
  const std::string value = std::to_string(next);
  const char* values[] = {value.c_str(), table};
  Result r(PQexecParams(c.get(), "UPDATE carbook.counters SET next = $1 WHERE name = $2", 2, nullptr, values,
                        nullptr, nullptr, 0),
           &PQclear);
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(c.get()));
}

int waitForBlockedStatement(const std::string& uri, const std::string& text, int other) {
  Connection c = connect(uri);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const std::string sql =
      "SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND strpos(query, $1) > 0 AND pid <> "
      "$2";
  const std::string except = std::to_string(other);
  while (std::chrono::steady_clock::now() < deadline) {
    const char* values[] = {text.c_str(), except.c_str()};
    Result r(PQexecParams(c.get(), sql.c_str(), 2, nullptr, values, nullptr, nullptr, 0), &PQclear);
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) > 0)
      return std::stoi(PQgetvalue(r.get(), 0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("no statement holding \"" + text + "\" waited for a lock");
}

std::vector<std::string> everything(registry::Registry& registry) {
  std::vector<std::string> out;
  for (const registry::District& d : valueOf(registry.allDistricts()))
    out.push_back("district " + std::to_string(d.id) + " " + d.name);
  for (const registry::Model& m : valueOf(registry.allModels()))
    out.push_back("model " + std::to_string(m.id) + " " + m.name);
  for (const registry::Station& s : valueOf(registry.allStations()))
    out.push_back("station " + std::to_string(s.id) + " " + s.name + " of " + std::to_string(s.districtId));
  for (const registry::Car& c : valueOf(registry.allCars()))
    out.push_back("car " + std::to_string(c.id) + " " + c.number + " " + c.model + " " + c.owner + " at " +
                  std::to_string(c.stationId) + " of " + std::to_string(c.districtId));
  return out;
}

}  // namespace fixture
