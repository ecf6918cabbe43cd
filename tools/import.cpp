#include "import.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "csv.h"
#include "open_registry.h"
#include "progress.h"
#include "registry/location.h"
#include "registry/records.h"
#include "registry/schema.h"
#include "registry/status.h"
#include "registry_folder.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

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
// A text field holds at most 50 Windows-1251 bytes, each at most 3 bytes of
// UTF-8, and an export may add an apostrophe: no cell of an import is longer.
constexpr std::size_t kMaxCell = 3 * 50 + 1;
// Room for twenty such cells, quoted: more than the line of any car.
constexpr std::size_t kMaxLine = 20 * (kMaxCell + 3);
// A value quoted in a message is cut to this many characters.
constexpr std::size_t kShownCharacters = 60;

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

// A UTF-8 value in quotes for a message: its first kShownCharacters
// characters, and "..." when it has more.
std::string quoted(const std::string& utf8) {
  std::size_t characters = 0, end = 0;
  for (; end < utf8.size(); ++end) {
    const bool starts = (static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80;
    if (starts && characters++ == kShownCharacters) break;
  }
  return "\"" + utf8.substr(0, end) + (end < utf8.size() ? "...\"" : "\"");
}

// A character a registry's text never holds: one of the C0 controls (NUL,
// tab, line ends...) or DEL.
bool isControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// A cell as Windows-1251 for the field `name`; a problem when it holds a
// control character, is not UTF-8, holds a character the code page lacks,
// or is longer than the field.
bool convertCell(const std::string& utf8, const char* name, std::size_t width, std::size_t line,
                 std::string& out, Problems& problems) {
  const auto control = std::find_if(utf8.begin(), utf8.end(), isControl);
  if (control != utf8.end()) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(*control)));
    problems.add(line, std::string("the ") + name + " holds a control character (" + code + ")");
    return false;
  }
  if (!text::fromUtf8(utf8, out)) {
    text::Unconvertible u;
    text::findUnconvertible(utf8, u);
    if (u.invalidUtf8) {
      problems.add(line, std::string("the ") + name + " is not valid UTF-8");
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u.codePoint));
      problems.add(line, std::string("the ") + name + " " + quoted(utf8) +
                             " has a character Windows-1251 cannot hold (" + code + ")");
    }
    return false;
  }
  if (out.size() > width) {
    problems.add(line, std::string("the ") + name + " " + quoted(utf8) + " is " + std::to_string(out.size()) +
                           " bytes in Windows-1251; the field holds " + std::to_string(width));
    return false;
  }
  return true;
}

// Where each needed column stands in the header; false, with the problems,
// when one is missing.
bool findColumns(const CsvRecord& header, std::size_t (&index)[kColumnCount], Problems& problems) {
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
  return complete;
}

// Reads the file's cars one record at a time and checks each on its own:
// columns, encoding, lengths, empty texts. Stops at the first record that
// cannot be read and at the car that would take the cars table past its
// `freeIds`, so no file makes the import hold more than a registry can.
void readLines(CsvReader& reader, std::size_t freeIds, std::vector<Line>& lines, Problems& problems) {
  CsvRecord header;
  const CsvReader::Next first = reader.next(header);
  if (first == CsvReader::Next::kFailed) return problems.add(reader.problemLine(), reader.problem());
  if (first == CsvReader::Next::kEnd)
    return problems.add(1, "no header row (the columns number, owner, model, station, district)");
  std::size_t index[kColumnCount];
  if (!findColumns(header, index, problems)) return;

  const registry::TableSchema& cars = registry::carsTable();
  const std::size_t widths[kColumnCount] = {
      static_cast<std::size_t>(cars.width(kNumber)), static_cast<std::size_t>(cars.width(kOwner)),
      static_cast<std::size_t>(cars.width(kModel)),
      static_cast<std::size_t>(registry::stationsTable().width(kStation)),
      static_cast<std::size_t>(registry::districtsTable().width(kDistrict))};
  std::size_t count = 0;
  CsvRecord r;
  for (;;) {
    const CsvReader::Next got = reader.next(r);
    if (got == CsvReader::Next::kEnd) return;
    if (got == CsvReader::Next::kFailed) return problems.add(reader.problemLine(), reader.problem());
    if (++count > freeIds)
      return problems.add(r.line, "the cars table has room for " + std::to_string(freeIds) +
                                      " more cars, and this is car " + std::to_string(count) +
                                      " of the file; nothing after it is read");
    if (r.fields.size() != header.fields.size()) {
      problems.add(r.line, std::to_string(r.fields.size()) + " fields where the header has " +
                               std::to_string(header.fields.size()));
      continue;
    }
    Line line{r.line, {}};
    bool good = true;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      // An export guards cells a spreadsheet would run; the guard comes off.
      const std::string cell = unguardFormula(r.fields[index[c]]);
      if (cell.empty()) {
        problems.add(r.line, std::string("the ") + kColumns[c] + " is empty");
        good = false;
      } else if (!convertCell(cell, kColumns[c], widths[c], r.line, line.values[c], problems)) {
        good = false;
      }
    }
    if (good) lines.push_back(std::move(line));
  }
}

// A reference as the plan knows it: the id of a record the registry holds
// (0 or more), or -1 - k for the k-th record the import adds.
int newRef(std::size_t k) {
  return -1 - static_cast<int>(k);
}
int resolved(int ref, const std::vector<int>& newIds) {
  return ref >= 0 ? ref : newIds[static_cast<std::size_t>(-1 - ref)];
}

// A station's key in the lookups: its district's reference, then its name.
std::string stationKey(int districtRef, const std::string& name) {
  std::string key(sizeof districtRef, '\0');
  std::memcpy(&key[0], &districtRef, sizeof districtRef);
  return key += name;
}

// What the import adds, in the order it writes: models, districts,
// stations, then cars; and what each car refers to.
struct Plan {
  std::vector<std::string> models;
  std::vector<std::string> districts;
  std::vector<std::pair<int, std::string>> stations;  // district reference, station name
  // The line of the file that first names each of them.
  std::vector<std::size_t> modelLines, districtLines, stationLines;
  std::vector<std::pair<int, int>> carRefs;  // each line's district and station references
};

// Checks the cars against the registry and each other, and works out which
// reference records are new. A name maps to the first record in the file
// that has it, as the windows choose among records of one name; every
// lookup is one hash.
void plan(const registry::Contents& folder, const std::vector<Line>& lines, Plan& out, Problems& problems) {
  std::unordered_set<std::string> registered;
  registered.reserve(folder.cars.size());
  for (const registry::Car& car : folder.cars) registered.insert(car.number);
  std::unordered_map<std::string, int> districts;  // name -> reference
  districts.reserve(folder.districts.size() + lines.size());
  for (const registry::District& d : folder.districts) districts.emplace(d.name, d.id);
  std::unordered_map<std::string, int> stations;  // stationKey -> reference
  stations.reserve(folder.stations.size() + lines.size());
  for (const registry::Station& s : folder.stations) stations.emplace(stationKey(s.districtId, s.name), s.id);
  std::unordered_set<std::string> models;
  models.reserve(folder.models.size() + lines.size());
  for (const registry::Model& m : folder.models) models.insert(m.name);
  std::unordered_map<std::string, std::size_t> seen;  // number -> line
  seen.reserve(lines.size());
  out.carRefs.reserve(lines.size());
  for (const Line& line : lines) {
    if (registered.count(line.number())) {
      problems.add(line.line,
                   "the number " + quoted(text::toUtf8(line.number())) + " is in the registry already");
    } else if (const auto [at, fresh] = seen.emplace(line.number(), line.line); !fresh) {
      problems.add(line.line, "the number " + quoted(text::toUtf8(line.number())) + " is on line " +
                                  std::to_string(at->second) + " too");
    }
    if (models.insert(line.model()).second) {
      out.models.push_back(line.model());
      out.modelLines.push_back(line.line);
    }
    const auto district = districts.emplace(line.district(), newRef(out.districts.size()));
    if (district.second) {
      out.districts.push_back(line.district());
      out.districtLines.push_back(line.line);
    }
    const int districtRef = district.first->second;
    const auto station =
        stations.emplace(stationKey(districtRef, line.station()), newRef(out.stations.size()));
    if (station.second) {
      out.stations.emplace_back(districtRef, line.station());
      out.stationLines.push_back(line.line);
    }
    out.carRefs.emplace_back(districtRef, station.first->second);
  }
  // The line that would take a reference table past what its ids can
  // number: the one that adds its 65,537th record.
  const struct {
    const char* table;
    std::size_t existing;
    const std::vector<std::size_t>& adding;  // the line of each record added
  } grows[] = {
      {"models", folder.models.size(), out.modelLines},
      {"districts", folder.districts.size(), out.districtLines},
      {"stations", folder.stations.size(), out.stationLines},
  };
  for (const auto& g : grows) {
    const std::size_t total = g.existing + g.adding.size();
    if (total <= kMaxRecords) continue;
    problems.add(g.adding[kMaxRecords - std::min(kMaxRecords, g.existing)],
                 std::string("the ") + g.table + " table would hold " + std::to_string(total) +
                     " records; it holds at most 65,536");
  }
}

// Writes the plan and the cars: models, districts, stations, then cars, so
// that at any moment every car written has its station and district. Each
// table's new records go in one append, in the file's order; the ids are
// chosen as single appends would, and the new districts' and stations' ids
// are those the registry reports.
registry::Status write(registry::BulkChange& bulk, const Plan& plan, const std::vector<Line>& lines) {
  std::vector<registry::Model> models;
  models.reserve(plan.models.size());
  for (const std::string& name : plan.models) models.push_back(registry::Model{-1, name});
  if (const registry::Status added = bulk.append(models); !added) return added;

  std::vector<registry::District> districts;
  districts.reserve(plan.districts.size());
  for (const std::string& name : plan.districts) districts.push_back(registry::District{-1, name});
  std::vector<int> districtIds;
  if (const registry::Status added = bulk.append(districts, &districtIds); !added) return added;

  std::vector<registry::Station> stations;
  stations.reserve(plan.stations.size());
  for (const auto& [district, name] : plan.stations)
    stations.push_back(registry::Station{-1, name, resolved(district, districtIds)});
  std::vector<int> stationIds;
  if (const registry::Status added = bulk.append(stations, &stationIds); !added) return added;

  std::vector<registry::Car> cars;
  cars.reserve(lines.size());
  Progress progress("importing cars", lines.size(), kProgressFrom);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    cars.push_back(registry::Car{-1, line.model(), line.number(), line.owner(),
                                 resolved(plan.carRefs[i].second, stationIds),
                                 resolved(plan.carRefs[i].first, districtIds)});
    progress.step();
  }
  if (const registry::Status added = bulk.append(cars); !added) return added;
  return bulk.commit();
}

std::FILE* openInput(const std::string& path) {
#ifdef _WIN32
  return _wfopen(fs::u8path(path).c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

struct InputFile {
  std::FILE* file;
  ~InputFile() {
    if (file) std::fclose(file);
  }
};

int failed(const std::string& what, const std::string& why) {
  std::cerr << "carbook-tool: " << what << ": " << why << "; nothing imported\n";
  return kFailed;
}

// Once the checks passed: the plan written, or why not and what that left.
int writeImport(registry::BulkChange& bulk, const std::string& location, const Plan& planned,
                const std::vector<Line>& lines) {
  registry::Status written;
  try {
    written = write(bulk, planned, lines);
  } catch (const std::bad_alloc&) {
    written = registry::Status::failure("out of memory");  // the change, given up, takes back what it wrote
  }
  if (written) {
    std::cout << "imported " << lines.size() << " cars; added " << planned.districts.size() << " districts, "
              << planned.stations.size() << " stations, " << planned.models.size() << " models\n";
    return kOk;
  }
  const bool undone = written.code() != registry::Code::kUnknownOutcome;
  std::cerr << "carbook-tool: " << location << ": the store could not write the import (" << written.reason()
            << "); "
            << (undone ? "nothing imported\n"
                       : "what was written could not all be taken back: carbook-tool check " + location +
                             " tells what is there\n");
  return kFailed;
}

int import(const std::string& location, const std::string& file) {
  std::error_code ec;
  if (fs::is_directory(fs::u8path(file), ec)) return failed(file, "is a folder, not a csv file");
  const InputFile input{openInput(file)};
  if (!input.file) return failed(file, std::string("cannot be read: ") + std::strerror(errno));
  if (!registry::namesServer(location) &&
      (noSuchFolder(location, "; nothing imported") || namesTheFolderAboveDatas(location)))
    return kFailed;
  const std::unique_ptr<registry::Registry> registry = openRegistry(location, "; nothing imported");
  if (!registry) return kFailed;
  // The whole registry held for the whole import, from before it is read:
  // no other program writes between the checks and the writes they allow,
  // and a reader sees none of the import or all of it.
  registry::Result<std::unique_ptr<registry::BulkChange>> bulk = registry->beginBulk();
  if (!bulk) return registryFailure(bulk.status(), "; nothing imported");
  const registry::Result<registry::Contents> contents = (*bulk)->read();
  if (!contents) return registryFailure(contents.status());

  std::vector<Line> lines;
  Problems problems;
  CsvReader reader(input.file, kMaxCell, kMaxLine);
  readLines(reader, kMaxRecords - std::min(kMaxRecords, contents->cars.size()), lines, problems);
  Plan planned;
  if (problems.list.empty()) plan(*contents, lines, planned, problems);
  if (!problems.list.empty()) {
    std::stable_sort(problems.list.begin(), problems.list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, what] : problems.list) std::cerr << file << ":" << line << ": " << what << "\n";
    std::cerr << "carbook-tool: " << problems.list.size()
              << (problems.list.size() == 1 ? " problem" : " problems") << " in " << file
              << "; nothing imported\n";
    return kFailed;
  }
  return writeImport(**bulk, registry->location(), planned, lines);
}

}  // namespace

int runImport(const Args& args) {
  try {
    return import(args.operands[1], args.operands[2]);
  } catch (const std::bad_alloc&) {
    return failed(args.operands[2], "out of memory");
  } catch (const std::exception& e) {
    return failed(args.operands[2], e.what());
  }
}

}  // namespace tool
