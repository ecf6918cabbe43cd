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

}  // namespace

Result<CarListing> Registry::carListing(CarsListed which, int stationId) {
  const Result<long> count = carCount();
  if (!count) return count.status();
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
  return CountedAdd{*added, count ? *count : -1L};
}

Registry& current() {
  std::unique_ptr<Registry>& registry = held();
  if (!registry) registry = std::make_unique<FolderRegistry>(kDefaultLocation);
  return *registry;
}

void use(std::unique_ptr<Registry> registry) {
  held() = std::move(registry);
}

}  // namespace registry
