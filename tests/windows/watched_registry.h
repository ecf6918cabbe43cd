/*
 * Stands between a window and a real registry so that a test can observe and disturb the traffic.
 * Calls go to the wrapped registry with their arguments unchanged, and its values and failures
 * come back as they are. Only three overrides do more: the two counted reads raise a counter
 * before forwarding, and the watch can answer with a failure of its own. A test reads and sets the
 * two public fields directly, between the window's calls; they are plain values without locking.
 */
#pragma once
// A registry that passes every call on to another and counts the reads of
// cars, so a test sees how often a window read; its watch can be made to
// fail as a lost server connection does.

#include <memory>
#include <string>
#include <vector>

#include "registry/registry.h"

namespace live_test {

// An override has to forward to inner_ and not to another method of this class, or a read could be
// counted twice. A virtual function with a default body that is added to the base needs forwarding
// here as well, since otherwise the default would run and the wrapped registry would never be
// asked.
class WatchedRegistry final : public registry::Registry {
 public:
  // Takes sole ownership. The pointer must not be null, because calls are forwarded through it
  // without a check.
  explicit WatchedRegistry(std::unique_ptr<registry::Registry> inner) : inner_(std::move(inner)) {}

  // Counts calls and not cars, and nothing here resets it: a test sets it to 0 or compares two
  // readings. One allCars and two carsAt make 3, even if one of them fails. Other calls that
  // return cars, such as carsOfDistrict, carListing and findCars, leave it alone.
  int carReads = 0;           // carsAt and allCars
  // Touches the watch alone: while it is set, reads and changes still reach the wrapped registry.
  // Clearing it brings the real watch back.
  bool watchUnreachable = false;  // changedElsewhere fails as a lost connection

  registry::Result<bool> changedElsewhere() override {
    // Returns before the wrapped registry is asked, so a simulated loss never reaches it. The
    // code, apart from the text, marks the failure as a lost connection.
    if (watchUnreachable) return registry::Status::failure("connection lost", registry::Code::kUnreachable);
    return inner_->changedElsewhere();
  }
  registry::Result<std::vector<registry::Car>> allCars() override {
    ++carReads;
    return inner_->allCars();
  }
  registry::Result<std::vector<registry::Car>> carsAt(int id) override {
    ++carReads;
    return inner_->carsAt(id);
  }

  std::string location() const override { return inner_->location(); }
  registry::Result<bool> exists(const registry::TableSchema& table) override { return inner_->exists(table); }
  registry::Result<long> carCount() override { return inner_->carCount(); }
  std::vector<std::string> damagedTables() override { return inner_->damagedTables(); }
  registry::Result<std::vector<registry::District>> allDistricts() override { return inner_->allDistricts(); }
  registry::Result<std::vector<registry::Model>> allModels() override { return inner_->allModels(); }
  registry::Result<std::vector<registry::Station>> allStations() override { return inner_->allStations(); }
  registry::Result<std::vector<registry::Station>> stationsOf(int id) override { return inner_->stationsOf(id); }
  registry::Result<bool> anyStationOf(int id) override { return inner_->anyStationOf(id); }
  registry::Result<bool> anyCarAt(int id) override { return inner_->anyCarAt(id); }
  registry::Result<std::vector<registry::Car>> carsOfDistrict(int id) override {
    return inner_->carsOfDistrict(id);
  }
  registry::Result<std::vector<registry::Car>> carsContaining(const char* field, const std::string& text) override {
    return inner_->carsContaining(field, text);
  }
  registry::Result<std::optional<registry::District>> firstDistrictNamed(const std::string& name) override {
    return inner_->firstDistrictNamed(name);
  }
  registry::Result<std::vector<registry::FoundCar>> findCars(registry::SearchPlace place, int placeId,
                                                           registry::SearchField field,
                                                           const std::string& wanted) override {
    return inner_->findCars(place, placeId, field, wanted);
  }
  // If the wrapped registry uses its own carsAt or allCars to build a listing, those calls stay
  // inside it and do not raise carReads.
  registry::Result<registry::CarListing> carListing(registry::CarsListed which, int stationId) override {
    return inner_->carListing(which, stationId);
  }
  registry::Result<registry::CountedAdd> addCarCounted(const registry::Car& car) override {
    return inner_->addCarCounted(car);
  }
  registry::Status ensureTable(const registry::TableSchema& table) override { return inner_->ensureTable(table); }
  registry::Status addDistrict(const std::string& name) override { return inner_->addDistrict(name); }
  registry::Status addModel(const std::string& name) override { return inner_->addModel(name); }
  registry::Result<registry::Outcome> addStation(const registry::Station& station) override {
    return inner_->addStation(station);
  }
  registry::Result<registry::Outcome> renameDistrict(const std::string& from, const std::string& to) override {
    return inner_->renameDistrict(from, to);
  }
  registry::Result<registry::Outcome> renameModel(const std::string& from, const std::string& to) override {
    return inner_->renameModel(from, to);
  }
  registry::Result<registry::Outcome> changeStation(const registry::Station& station) override {
    return inner_->changeStation(station);
  }
  registry::Status deleteDistrict(const registry::District& district) override {
    return inner_->deleteDistrict(district);
  }
  registry::Result<registry::Outcome> deleteModel(const std::string& name) override {
    return inner_->deleteModel(name);
  }
  registry::Status deleteStation(int id) override { return inner_->deleteStation(id); }
  registry::Result<registry::Outcome> addCar(const registry::Car& car) override { return inner_->addCar(car); }
  registry::Result<registry::Outcome> changeCar(const std::string& number, const registry::Car& car) override {
    return inner_->changeCar(number, car);
  }
  registry::Result<registry::Outcome> removeCars(const std::vector<std::string>& numbers) override {
    return inner_->removeCars(numbers);
  }
  registry::Status create() override { return inner_->create(); }
  // The caller gets the wrapped registry's own bulk object, so what is done through it bypasses
  // this class and its counter.
  registry::Result<std::unique_ptr<registry::BulkChange>> beginBulk() override { return inner_->beginBulk(); }

 private:
  std::unique_ptr<registry::Registry> inner_;
};

}  // namespace live_test
