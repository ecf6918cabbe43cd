#include "export.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "csv.h"
#include "output.h"
#include "output_file.h"
#include "registry_folder.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

// The columns of an export, which import reads back by these names.
const char* const kColumns[] = {"number", "owner", "model", "station", "district", "id", "cid", "did"};
constexpr std::size_t kTextColumns = 5;  // the names; the ids follow

// Id -> name of the first record in the file with that id: the record a
// window shows for a car.
template <class Record>
std::unordered_map<int, std::string> namesById(const std::vector<Record>& records) {
  std::unordered_map<int, std::string> names;
  for (const Record& r : records) names.emplace(r.id, r.name);
  return names;
}

std::string nameOf(const std::unordered_map<int, std::string>& names, int id) {
  const auto it = names.find(id);
  return it == names.end() ? std::string() : it->second;
}

std::string render(const RegistryFolder& folder, bool json, bool bom) {
  const auto stations = namesById(folder.stations);
  const auto districts = namesById(folder.districts);
  std::string out = bom ? "\xEF\xBB\xBF" : "";
  if (json) {
    out += "[";
  } else {
    for (std::size_t i = 0; i < std::size(kColumns); ++i) out += (i ? "," : "") + std::string(kColumns[i]);
    out += "\r\n";
  }
  bool first = true;
  for (const registry::Car& car : folder.cars) {
    const std::string texts[kTextColumns] = {
        text::toUtf8(car.number), text::toUtf8(car.owner), text::toUtf8(car.model),
        text::toUtf8(nameOf(stations, car.stationId)), text::toUtf8(nameOf(districts, car.districtId))};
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

}  // namespace

int runExport(const Args& args) {
  bool json = false;
  if (args.format && *args.format != "csv") {
    if (*args.format != "json") return usageError("export writes csv or json, not \"" + *args.format + "\"");
    json = true;
  }
  // JSON text never starts with a byte order mark.
  if (json && args.bom) return usageError("--bom is for csv only");
  const std::string& dir = args.operands[1];
  // Refused before anything is read: an export must never take a table's place.
  if (args.output && isRegistryFile(*args.output, dir))
    return failure(*args.output, "is one of the registry's own files (a table, its lock or its journal)");
  RegistryFolder folder;
  if (namesTheFolderAboveDatas(dir) || !readRegistryFolder(dir, folder)) return kFailed;
  const std::string text = render(folder, json, args.bom);
  if (args.output) return writeOutputFile(*args.output, text);
  return emit(text);
}

}  // namespace tool
