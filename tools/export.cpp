#include "export.h"

#include <string>
#include <vector>

#include "csv.h"
#include "open_registry.h"
#include "output.h"
#include "output_file.h"
#include "registry/location.h"
#include "registry_folder.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

// The columns of an export, which import reads back by these names.
const char* const kColumns[] = {"number", "owner", "model", "station", "district", "id", "cid", "did"};
constexpr std::size_t kTextColumns = 5;  // the names; the ids follow

// Ids are 16 bits: a cars table holding more records than they can name
// is damaged.
constexpr std::size_t kMaxCars = 65536;

std::string nameOf(const registry::NamesById& names, int id) {
  const auto it = names.find(id);
  return it == names.end() ? std::string() : it->second;
}

// What an export shows: every car, and the names of the stations and
// districts they name.
struct Exported {
  std::vector<registry::Car> cars;
  registry::NamesById stations, districts;
};

std::string render(const Exported& registry, bool json, bool bom) {
  std::string out = bom ? "\xEF\xBB\xBF" : "";
  if (json) {
    out += "[";
  } else {
    for (std::size_t i = 0; i < std::size(kColumns); ++i) out += (i ? "," : "") + std::string(kColumns[i]);
    out += "\r\n";
  }
  bool first = true;
  for (const registry::Car& car : registry.cars) {
    const std::string texts[kTextColumns] = {text::toUtf8(car.number), text::toUtf8(car.owner),
                                             text::toUtf8(car.model),
                                             text::toUtf8(nameOf(registry.stations, car.stationId)),
                                             text::toUtf8(nameOf(registry.districts, car.districtId))};
    const int ids[] = {car.id, car.stationId, car.districtId};
    if (json) {
      out += first ? "\n{" : ",\n{";
      for (std::size_t i = 0; i < kTextColumns; ++i)
        out += (i ? "," : "") + jsonString(kColumns[i]) + ":" + jsonString(texts[i]);
      for (std::size_t i = 0; i < std::size(ids); ++i)
        out += "," + jsonString(kColumns[kTextColumns + i]) + ":" + std::to_string(ids[i]);
      out += "}";
    } else {
      for (std::size_t i = 0; i < kTextColumns; ++i)
        out += (i ? "," : "") + csvField(guardFormula(texts[i]), ',');
      for (int id : ids) out += "," + std::to_string(id);
      out += "\r\n";
    }
    first = false;
  }
  if (json) out += first ? "]\n" : "\n]\n";
  return out;
}

// Nothing is exported from a damaged registry: a table that is not the
// registry's, or more cars than ids can name, would pass for fewer cars.
registry::Status whole(registry::Registry& registry, bool folder) {
  const std::vector<std::string> damaged = registry.damagedTables();
  if (!damaged.empty())
    return registry::Status::failure(damaged.front() + ": not a table of the registry",
                                     registry::Code::kNotATable);
  if (!folder) return registry::Status();
  const registry::Result<long> cars = registry.carCount();
  if (!cars.ok()) return cars.status();
  if (*cars > static_cast<long>(kMaxCars))
    return registry::Status::failure(
        registry::carsTable().pathIn(registry.location()) + ": not a table of the registry",
        registry::Code::kNotATable);
  return registry::Status();
}

// Each table is read on its own, as the windows read them.
registry::Result<Exported> read(registry::Registry& registry, bool folder) {
  if (const registry::Status there = whole(registry, folder); !there) return there;
  Exported out;
  registry::Result<registry::NamesById> districts = registry::districtNames(registry);
  if (!districts) return districts.status();
  registry::Result<registry::NamesById> stations = registry::stationNames(registry);
  if (!stations) return stations.status();
  registry::Result<std::vector<registry::Car>> cars = registry.allCars();
  if (!cars) return cars.status();
  out.districts = std::move(*districts);
  out.stations = std::move(*stations);
  out.cars = std::move(*cars);
  return out;
}

}  // namespace

int runExport(const Args& args) {
  bool json = false;
  if (args.format && *args.format != "csv") {
    if (*args.format != "json") return usageError("export writes csv or json, not \"" + *args.format + "\"");
    json = true;
  }
  // JSON text never starts with a byte order mark.
  if (json && args.bom) return usageError("--bom is for csv only");
  const std::string& location = args.operands[1];
  const bool folder = !registry::namesServer(location);
  if (folder) {
    // Refused before anything is read: an export must never take a table's place.
    if (args.output && isRegistryFile(*args.output, location))
      return failure(*args.output, "is one of the registry's own files (a table, its lock or its journal)");
    if (noSuchFolder(location) || namesTheFolderAboveDatas(location)) return kFailed;
  }
  const std::unique_ptr<registry::Registry> registry = openRegistry(location);
  if (!registry) return kFailed;
  const registry::Result<Exported> exported = read(*registry, folder);
  if (!exported) return registryFailure(exported.status());
  const std::string text = render(*exported, json, args.bom);
  if (args.output) return writeOutputFile(*args.output, text);
  return emit(text);
}

}  // namespace tool
