#pragma once
// The registry kept by a PostgreSQL server, for many workstations at once:
// the same records, ids, order and outcomes as the folder's, each write one
// transaction, and a lost connection made again by the next operation.

#include <memory>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "registry/server_connection.h"
#include "registry/server_watch.h"

namespace registry {

// Whether the database must hold a registry already.
enum class ServerUse {
  kRegistry,  // refused without this program's registry, of its schema version
  kCreate,    // the registry is still to be made, by create()
};

// The registry at the libpq connection URI, connected to now. Refused with
// the reason when the server cannot be reached (libpq's reason, kUnreachable),
// or when the database's encoding is not WIN1251, or it holds no registry
// of this program's schema version (unless it is still to be made).
Result<std::unique_ptr<Registry>> openServer(const std::string& uri, ServerUse use = ServerUse::kRegistry);

class ServerRegistry final : public Registry {
 public:
  explicit ServerRegistry(std::unique_ptr<server::Connection> connection);

  std::string location() const override { return connection_->location(); }

  // A server's tables are always there, and none is damaged.
  Result<bool> exists(const TableSchema& table) override;
  Result<long> carCount() override;
  std::vector<std::string> damagedTables() override;
  Result<std::vector<District>> allDistricts() override;
  Result<std::vector<Model>> allModels() override;
  Result<std::vector<Station>> allStations() override;
  Result<std::vector<Station>> stationsOf(int districtId) override;
  Result<bool> anyStationOf(int districtId) override;
  Result<bool> anyCarAt(int stationId) override;
  Result<std::vector<Car>> allCars() override;
  Result<std::vector<Car>> carsAt(int stationId) override;
  Result<std::vector<Car>> carsOfDistrict(int districtId) override;
  Result<std::vector<Car>> carsContaining(const char* fieldName, const std::string& text) override;
  Result<std::optional<District>> firstDistrictNamed(const std::string& name) override;
  // One statement: the matching cars joined to their names.
  Result<std::vector<FoundCar>> findCars(SearchPlace place, int placeId, SearchField field,
                                         const std::string& wanted) override;
  Result<CarListing> carListing(CarsListed which, int stationId) override;

  Status ensureTable(const TableSchema& table) override;
  Status addDistrict(const std::string& name) override;
  Status addModel(const std::string& name) override;
  Result<Outcome> addStation(const Station& station) override;
  Result<Outcome> renameDistrict(const std::string& oldName, const std::string& newName) override;
  Result<Outcome> renameModel(const std::string& oldName, const std::string& newName) override;
  Result<Outcome> changeStation(const Station& station) override;
  Status deleteDistrict(const District& district) override;
  Result<Outcome> deleteModel(const std::string& name) override;
  Status deleteStation(int stationId) override;
  Result<Outcome> addCar(const Car& car) override;
  Result<CountedAdd> addCarCounted(const Car& car) override;
  Result<Outcome> changeCar(const std::string& oldNumber, const Car& car) override;
  Result<Outcome> removeCars(const std::vector<std::string>& numbers) override;

  // Told by the notifications of other sessions' commits (ServerWatch);
  // those of this registry's session and of its bulk changes' sessions are
  // its own.
  Result<bool> changedElsewhere() override { return watch_.changed(); }

  Status create() override;
  // On a session of its own, so that what it holds uncommitted is no other
  // operation's.
  Result<std::unique_ptr<BulkChange>> beginBulk() override;

 private:
  std::unique_ptr<server::Connection> connection_;
  server::ServerWatch watch_{*connection_};
};

}  // namespace registry
