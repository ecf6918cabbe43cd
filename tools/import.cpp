#include "import.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "csv.h"
#include "progress.h"
#include "registry/reads.h"
#include "registry/records.h"
#include "registry/schema.h"
#include "registry_folder.h"
#include "store/error.h"
#include "store/table.h"
#include "store/write_scope.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

using registry::field::kDistrict;
using registry::field::kModel;
using registry::field::kNumber;
using registry::field::kOwner;
using registry::field::kStation;

// The columns an import needs, in the order its checks report them.
const char* const kColumns[] = {kNumber, kOwner, kModel, kStation, kDistrict};
constexpr std::size_t kColumnCount = std::size(kColumns);
// Ids are 16-bit numbers: a table holds at most this many records.
constexpr std::size_t kMaxRecords = 65536;
// Files of fewer cars than this are done before a bar would be read.
constexpr std::size_t kProgressFrom = 2000;

// One car of the file, its texts in Windows-1251.
struct Line {
  std::size_t line;
  std::string values[kColumnCount];  // in the order of kColumns
  const std::string& number() const { return values[0]; }
  const std::string& owner() const { return values[1]; }
  const std::string& model() const { return values[2]; }
  const std::string& station() const { return values[3]; }
  const std::string& district() const { return values[4]; }
};

struct Problems {
  std::vector<std::pair<std::size_t, std::string>> list;  // line, what is wrong
  void add(std::size_t line, std::string what) { list.emplace_back(line, std::move(what)); }
};

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The separator the header row is written with: the one of comma and
// semicolon that splits it into more fields outside quotes.
char separatorOf(std::string_view text) {
  std::size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
  }
  return semicolons > commas ? ';' : ',';
}

// A cell as Windows-1251 for the field `name`; a problem when it is not
// UTF-8, holds a character the code page lacks, or is longer than the field.
bool convertCell(const std::string& utf8, const char* name, std::size_t width, std::size_t line,
                 std::string& out, Problems& problems) {
  if (!text::fromUtf8(utf8, out)) {
    text::Unconvertible u;
    text::findUnconvertible(utf8, u);
    if (u.invalidUtf8) {
      problems.add(line, std::string("the ") + name + " is not valid UTF-8");
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u.codePoint));
      problems.add(line, std::string("the ") + name + " \"" + utf8 +
                             "\" has a character Windows-1251 cannot hold (" + code + ")");
    }
    return false;
  }
  if (out.size() > width) {
    problems.add(line, std::string("the ") + name + " \"" + utf8 + "\" is " + std::to_string(out.size()) +
                           " bytes in Windows-1251; the field holds " + std::to_string(width));
    return false;
  }
  return true;
}

// Reads the file's cars and checks each on its own: columns, encoding,
// lengths, empty texts.
void readLines(std::string_view text, std::vector<Line>& lines, Problems& problems) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const char separator = separatorOf(text);
  std::vector<CsvRecord> records;
  std::size_t badLine = 0;
  if (!parseCsv(text, separator, records, badLine)) {
    problems.add(badLine, "a quoted field is not closed, or text follows its closing quote");
    return;
  }
  if (records.empty()) {
    problems.add(1, "no header row (the columns number, owner, model, station, district)");
    return;
  }
  const CsvRecord& header = records.front();
  std::size_t index[kColumnCount];
  bool complete = true;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    std::size_t found = header.fields.size();
    for (std::size_t f = 0; f < header.fields.size(); ++f) {
      if (lowerAscii(trimmed(header.fields[f])) != kColumns[c]) continue;
      if (found != header.fields.size())
        problems.add(header.line, std::string("column \"") + kColumns[c] + "\" twice");
      found = f;
    }
    if (found == header.fields.size()) {
      problems.add(header.line, std::string("no column \"") + kColumns[c] + "\"");
      complete = false;
    }
    index[c] = found;
  }
  if (!complete) return;

  const registry::TableSchema& cars = registry::carsTable();
  const std::size_t widths[kColumnCount] = {
      static_cast<std::size_t>(cars.width(kNumber)), static_cast<std::size_t>(cars.width(kOwner)),
      static_cast<std::size_t>(cars.width(kModel)),
      static_cast<std::size_t>(registry::stationsTable().width(kStation)),
      static_cast<std::size_t>(registry::districtsTable().width(kDistrict))};
  for (auto r = records.begin() + 1; r != records.end(); ++r) {
    if (r->fields.size() != header.fields.size()) {
      problems.add(r->line, std::to_string(r->fields.size()) + " fields where the header has " +
                                std::to_string(header.fields.size()));
      continue;
    }
    Line line{r->line, {}};
    bool good = true;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      // An export guards cells a spreadsheet would run; the guard comes off.
      const std::string cell = unguardFormula(r->fields[index[c]]);
      if (cell.empty()) {
        problems.add(r->line, std::string("the ") + kColumns[c] + " is empty");
        good = false;
      } else if (!convertCell(cell, kColumns[c], widths[c], r->line, line.values[c], problems)) {
        good = false;
      }
    }
    if (good) lines.push_back(std::move(line));
  }
}

// What the import adds, in the order it writes: models, districts,
// stations, then cars.
struct Plan {
  std::vector<std::string> models;
  std::vector<std::string> districts;
  std::vector<std::pair<std::string, std::string>> stations;  // district name, station name
  // The line of the file that first names each of them.
  std::vector<std::size_t> modelLines, districtLines, stationLines;
};

int firstDistrictNamed(const RegistryFolder& folder, const std::string& name) {
  return registry::firstIdNamed(folder.districts, name);
}

int firstStationNamed(const RegistryFolder& folder, int districtId, const std::string& name) {
  for (const registry::Station& s : folder.stations)
    if (s.districtId == districtId && s.name == name) return s.id;
  return -1;
}

// Checks the cars against the registry and each other, and works out which
// reference records are new.
void plan(const RegistryFolder& folder, const std::vector<Line>& lines, Plan& out, Problems& problems) {
  std::set<std::string> registered;
  for (const registry::Car& car : folder.cars) registered.insert(car.number);
  std::map<std::string, std::size_t> seen;  // number -> line
  std::set<std::string> models, districts;
  std::set<std::pair<std::string, std::string>> stations;
  for (const registry::Model& m : folder.models) models.insert(m.name);
  for (const Line& line : lines) {
    const std::string shown = text::toUtf8(line.number());
    if (registered.count(line.number())) {
      problems.add(line.line, "the number \"" + shown + "\" is in the registry already");
    } else if (const auto [at, fresh] = seen.emplace(line.number(), line.line); !fresh) {
      problems.add(line.line,
                   "the number \"" + shown + "\" is on line " + std::to_string(at->second) + " too");
    }
    if (models.insert(line.model()).second) {
      out.models.push_back(line.model());
      out.modelLines.push_back(line.line);
    }
    const int districtId = firstDistrictNamed(folder, line.district());
    if (districtId < 0 && districts.insert(line.district()).second) {
      out.districts.push_back(line.district());
      out.districtLines.push_back(line.line);
    }
    const bool stationExists = districtId >= 0 && firstStationNamed(folder, districtId, line.station()) >= 0;
    if (!stationExists && stations.insert({line.district(), line.station()}).second) {
      out.stations.emplace_back(line.district(), line.station());
      out.stationLines.push_back(line.line);
    }
  }
  // The line that would take a table past what its ids can number: the one
  // that adds its 65,537th record.
  std::vector<std::size_t> carLines;
  for (const Line& line : lines) carLines.push_back(line.line);
  const struct {
    const char* table;
    std::size_t existing;
    const std::vector<std::size_t>& adding;  // the line of each record added
  } grows[] = {
      {"models", folder.models.size(), out.modelLines},
      {"districts", folder.districts.size(), out.districtLines},
      {"stations", folder.stations.size(), out.stationLines},
      {"cars", folder.cars.size(), carLines},
  };
  for (const auto& g : grows) {
    const std::size_t total = g.existing + g.adding.size();
    if (total <= kMaxRecords) continue;
    problems.add(g.adding[kMaxRecords - std::min(kMaxRecords, g.existing)],
                 std::string("the ") + g.table + " table would hold " + std::to_string(total) +
                     " records; it holds at most 65,536");
  }
}

bool readFile(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The registry's tables in DIR, opened for writing; a missing one is
// created, as the window that adds to it would.
bool openForWriting(const std::string& dir, const registry::TableSchema& schema, store::Table& out) {
  out = store::Table(schema.pathIn(dir));
  if (out.exists()) return true;
  return out.create(schema.fields) && (out = store::Table(schema.pathIn(dir))).exists();
}

// The ids each table held before the import: whatever else a table holds
// after a failed write is the import's, since it holds the locks throughout.
struct Before {
  std::set<int> models, districts, stations, cars;
};

template <class Record>
std::set<int> idsOf(const std::vector<Record>& records) {
  std::set<int> ids;
  for (const Record& r : records) ids.insert(r.id);
  return ids;
}

Before idsBefore(const RegistryFolder& folder) {
  return {idsOf(folder.models), idsOf(folder.districts), idsOf(folder.stations), idsOf(folder.cars)};
}

template <class Record>
std::vector<std::string> idsAdded(const std::vector<Record>& records, const std::set<int>& before) {
  std::vector<std::string> added;
  for (const Record& r : records)
    if (!before.count(r.id)) added.push_back(std::to_string(r.id));
  return added;
}

// Removes every record the import wrote, cars first, so no car is ever left
// without its station, nor a station without its district. False when the
// registry could not be read or the store refused.
bool takeBack(const std::string& dir, const Before& before) {
  RegistryFolder now;
  if (!readRegistryFolder(dir, now)) return false;
  const std::pair<const registry::TableSchema*, std::vector<std::string>> steps[] = {
      {&registry::carsTable(), idsAdded(now.cars, before.cars)},
      {&registry::stationsTable(), idsAdded(now.stations, before.stations)},
      {&registry::districtsTable(), idsAdded(now.districts, before.districts)},
      {&registry::modelsTable(), idsAdded(now.models, before.models)},
  };
  bool ok = true;
  for (const auto& [schema, ids] : steps) {
    if (ids.empty()) continue;
    store::Table table(schema->pathIn(dir));
    ok = table.removeAny(registry::field::kId, ids) && ok;
  }
  return ok;
}

// Writes the plan and the cars: models, districts, stations, then cars, so
// that at any moment every car written has its station and district. The
// tables a registry lacks are made first, so that whatever moment stops the
// import, the folder holds four tables. Each table's new records go in one
// append, in the file's order; the ids are chosen as single appends would.
bool write(const std::string& dir, const Plan& plan, const std::vector<Line>& lines) {
  store::Table models(""), districts(""), stations(""), cars("");
  if (!openForWriting(dir, registry::modelsTable(), models) ||
      !openForWriting(dir, registry::districtsTable(), districts) ||
      !openForWriting(dir, registry::stationsTable(), stations) ||
      !openForWriting(dir, registry::carsTable(), cars))
    return false;
  std::vector<store::Row> rows;
  for (const std::string& name : plan.models) rows.push_back(registry::toRow(registry::Model{-1, name}));
  if (!models.appendMany(rows)) return false;
  rows.clear();
  for (const std::string& name : plan.districts) rows.push_back(registry::toRow(registry::District{-1, name}));
  if (!districts.appendMany(rows)) return false;
  // The ids the new districts were given, read back from the file.
  RegistryFolder now;
  if (!readRegistryFolder(dir, now)) return false;
  rows.clear();
  for (const auto& [district, station] : plan.stations)
    rows.push_back(registry::toRow(registry::Station{-1, station, firstDistrictNamed(now, district)}));
  if (!stations.appendMany(rows)) return false;
  // And those of the new stations.
  if (!readRegistryFolder(dir, now)) return false;

  rows.clear();
  rows.reserve(lines.size());
  Progress progress("importing cars", lines.size(), kProgressFrom);
  for (const Line& line : lines) {
    const int districtId = firstDistrictNamed(now, line.district());
    const int stationId = firstStationNamed(now, districtId, line.station());
    rows.push_back(
        registry::toRow(registry::Car{-1, line.model(), line.number(), line.owner(), stationId, districtId}));
    progress.step();
  }
  return cars.appendMany(rows);
}

}  // namespace

int runImport(const Args& args) {
  if (args.operands.size() != 3) return usageError("usage: carbook-tool import DIR FILE");
  if (args.format || args.containing || args.where) return usageError("import takes no options");
  const std::string& dir = args.operands[1];
  const std::string& file = args.operands[2];

  std::string csv;
  if (!readFile(file, csv)) {
    std::cerr << "carbook-tool: " << file << ": cannot be read\n";
    return kFailed;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::cerr << "carbook-tool: " << dir << ": no such folder\n";
    return kFailed;
  }
  if (namesTheFolderAboveDatas(dir)) return kFailed;
  // The four tables' locks for the whole import, taken before the registry
  // is read: no other program writes between the checks and the writes they
  // allow, and a reader sees none of the import or all of it.
  std::vector<std::string> paths;
  for (const registry::TableSchema* schema : {&registry::modelsTable(), &registry::districtsTable(),
                                              &registry::stationsTable(), &registry::carsTable()})
    paths.push_back(schema->pathIn(dir));
  const store::WriteScope scope(paths);
  if (!scope) {
    std::cerr << "carbook-tool: " << dir << ": " << store::lastError() << "; nothing imported\n";
    return kFailed;
  }
  RegistryFolder folder;
  if (!readRegistryFolder(dir, folder)) return kFailed;

  std::vector<Line> lines;
  Problems problems;
  readLines(csv, lines, problems);
  Plan planned;
  if (problems.list.empty()) plan(folder, lines, planned, problems);
  if (!problems.list.empty()) {
    std::stable_sort(problems.list.begin(), problems.list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, what] : problems.list) std::cerr << file << ":" << line << ": " << what << "\n";
    std::cerr << "carbook-tool: " << problems.list.size()
              << (problems.list.size() == 1 ? " problem" : " problems") << " in " << file
              << "; nothing imported\n";
    return kFailed;
  }

  if (!write(dir, planned, lines)) {
    const std::string reason = store::lastError();
    const bool undone = takeBack(dir, idsBefore(folder));
    std::cerr << "carbook-tool: " << dir << ": the store could not write the import (" << reason << "); "
              << (undone ? "nothing imported\n"
                         : "what was written could not all be taken back: carbook-tool check " + dir +
                               " tells what is there\n");
    return kFailed;
  }
  std::cout << "imported " << lines.size() << " cars; added " << planned.districts.size() << " districts, "
            << planned.stations.size() << " stations, " << planned.models.size() << " models\n";
  return kOk;
}

}  // namespace tool
