/*
 * Builds the combined operations of the Registry base from its virtual single ones, so a backend
 * gets them without code of its own and may override them. It also holds the one registry that the
 * windows share through current() and use(). In the combined operations a failed step ends the
 * call with its status, except the count that follows an add.
 */
#include "registry/registry.h"

#include <utility>

#include "registry/folder_registry.h"
#include "registry/location.h"

namespace registry {

namespace {

std::unique_ptr<Registry>& held() {
  static std::unique_ptr<Registry> registry;
  return registry;
}

std::string nameOf(const NamesById& names, int id) {
  const auto found = names.find(id);
  return found == names.end() ? std::string() : found->second;
}

}  // namespace

Result<std::vector<FoundCar>> Registry::findCars(SearchPlace place, int placeId, SearchField field,
                                                 const std::string& wanted) {
  // The car number is the default. Field name and member pointer must change together: the first
  // narrows the read, the second decides the exact match.
  const char* fieldName = field::kNumber;
  std::string Car::*value = &Car::number;
  if (field == SearchField::kOwner) {
    fieldName = field::kOwner;
    value = &Car::owner;
  } else if (field == SearchField::kModel) {
    fieldName = field::kModel;
    value = &Car::model;
  }
  // Containment only narrows the candidates; the match below is exact.
  Result<std::vector<Car>> candidates = place == SearchPlace::kDistrict  ? carsOfDistrict(placeId)
                                        : place == SearchPlace::kStation ? carsAt(placeId)
                                                                         : carsContaining(fieldName, wanted);
  if (!candidates) return candidates.status();
  // Each table read once, however many cars are found.
  const Result<NamesById> stations = stationNames(*this);
  if (!stations) return stations.status();
  const Result<NamesById> districts = districtNames(*this);
  if (!districts) return districts.status();
  std::vector<FoundCar> found;
  for (Car& car : *candidates) {
    // A search anywhere for "12" also reads a car numbered "A123"; this drops it. For a district
    // or station, the candidates are all its cars, so this is the only test of the text.
    if (car.*value != wanted) continue;
    std::string station = nameOf(*stations, car.stationId);
    std::string district = nameOf(*districts, car.districtId);
    found.push_back(FoundCar{std::move(car), std::move(station), std::move(district)});
  }
  return found;
}

Result<CarListing> Registry::carListing(CarsListed which, int stationId) {
  const Result<long> count = carCount();
  if (!count) return count.status();
  // Starts as a successful empty list, so kNone passes the check below and yields the count alone.
  Result<std::vector<Car>> cars = std::vector<Car>();
  if (which == CarsListed::kStation) cars = carsAt(stationId);
  if (which == CarsListed::kAll) cars = allCars();
  if (!cars) return cars.status();
  return CarListing{*count, std::move(*cars)};
}

Result<CountedAdd> Registry::addCarCounted(const Car& car) {
  const Result<Outcome> added = addCar(car);
  if (!added) return added.status();
  const Result<long> count = carCount();
  // The add has already taken effect, so a failed count must not be reported as a failed add.
  return CountedAdd{*added, count ? *count : -1L};
}

Registry& current() {
  std::unique_ptr<Registry>& registry = held();
  // Opened only when nothing is held yet, so a use() at startup keeps the default folder out of
  // play.
  if (!registry) registry = std::make_unique<FolderRegistry>(kDefaultLocation);
  return *registry;
}

void use(std::unique_ptr<Registry> registry) {
  // Destroys the registry held before, so references taken from current() earlier must no longer
  // be used. After a null pointer, the next current() opens the default folder.
  held() = std::move(registry);
}

}  // namespace registry
