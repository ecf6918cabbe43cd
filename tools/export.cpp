#include "export.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "csv.h"
#include "registry_folder.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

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

std::string jsonString(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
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

int failed(const std::string& what) {
  std::cerr << "carbook-tool: " << what << "\n";
  return kFailed;
}

// FILE whole or not at all: the text goes to a temporary file beside it,
// which takes FILE's place only once it is written and closed.
int writeFile(const std::string& file, const std::string& text) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) return failed(file + ": is a folder");
  const fs::path temporary = fs::path(file).concat(".export-tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return failed(file + ": cannot be written");
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return failed(file + ": cannot be written");
  }
  return kOk;
}

}  // namespace

int runExport(const Args& args) {
  const char* usage = "usage: carbook-tool export DIR [--format csv|json] [--bom] [-o FILE]";
  if (args.operands.size() != 2) return usageError(usage);
  if (args.containing || args.where) return usageError("export takes no --containing or --where");
  bool json = false;
  if (args.format && *args.format != "csv") {
    if (*args.format != "json") return usageError("export writes csv or json, not \"" + *args.format + "\"");
    json = true;
  }
  // JSON text never starts with a byte order mark.
  if (json && args.bom) return usageError("--bom is for csv only");
  RegistryFolder folder;
  if (namesTheFolderAboveDatas(args.operands[1]) || !readRegistryFolder(args.operands[1], folder))
    return kFailed;
  const std::string text = render(folder, json, args.bom);
  if (args.output) return writeFile(*args.output, text);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return failed("cannot write the output");
  return kOk;
}

}  // namespace tool
