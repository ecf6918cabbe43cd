#pragma once
// The registry kept in a folder of four table files, as every earlier
// version kept it: each operation opens the tables it needs afresh, under
// their locks, so other programs on the same folder see each change whole.

#include <memory>
#include <string>
#include <vector>

#include "registry/folder_watch.h"
#include "registry/registry.h"

namespace registry {

class FolderRegistry final : public Registry {
 public:
  // The tables in `dir`; nothing is read until an operation asks.
  explicit FolderRegistry(std::string dir);

  const std::string& dir() const { return dir_; }
  std::string location() const override { return dir_; }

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
  Result<Outcome> changeCar(const std::string& oldNumber, const Car& car) override;
  Result<Outcome> removeCars(const std::vector<std::string>& numbers) override;

  // By the stamps of the tables and their journals (FolderWatch).
  Result<bool> changedElsewhere() override { return watch_.changed(); }

  Status create() override;
  Result<std::unique_ptr<BulkChange>> beginBulk() override;

 private:
  std::string path(const TableSchema& table) const { return table.pathIn(dir_); }
  std::string dir_;
  FolderWatch watch_{dir_};
};

}  // namespace registry
