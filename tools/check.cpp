#include "check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "registry/schema.h"
#include "store/examine.h"
#include "store/header.h"
#include "store/layout.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;
namespace layout = store::layout;
namespace field = registry::field;

// Ids are 16 bits, so no more records than this can each have an id of
// their own; the windows load no more, and check reads no more.
constexpr std::size_t kMaxRecords = 65536;
constexpr std::size_t kIdSpace = static_cast<std::size_t>(layout::kMaxNumber) + 1;
constexpr long kNone = -1;

// One table as far as it could be read.
struct TableData {
  const registry::TableSchema* schema = nullptr;
  int order = 0;  // the table's place in the report
  std::string path;
  bool missing = false;   // no file of that name: a table without records
  bool readable = false;  // the registry's layout; its first kMaxRecords records are in `records`
  std::uint16_t counter = 0;
  std::vector<std::vector<std::string>> records;  // values in field order, as a scan reads them

  // Its records can be looked up: read, or missing and so holding none.
  bool known() const { return readable || missing; }
  std::size_t field(const std::string& name) const {
    for (std::size_t i = 0; i < schema->fields.size(); ++i)
      if (schema->fields[i].name == name) return i;
    return 0;  // the registry's own names only
  }
  const std::string& value(std::size_t record, const std::string& name) const {
    return records[record][field(name)];
  }
  std::size_t number(std::size_t record, const std::string& name) const {
    return static_cast<std::size_t>(std::stoul(value(record, name)));
  }
};

// One line per finding; a table's lines together, in the order they were found.
class Report {
 public:
  void table(const TableData& t, const std::string& message) {
    lines_.push_back({t.order, t.path + ": " + message});
    faults_ = true;
  }
  void record(const TableData& t, std::size_t r, const std::string& message) {
    lines_.push_back({t.order, t.path + ": record " + std::to_string(r + 1) + ", id " +
                                   t.value(r, field::kId) + ": " + message});
    faults_ = true;
  }
  // A finding that is no fault: told, but check still succeeds.
  void note(const TableData& t, const std::string& message) {
    lines_.push_back({t.order, t.path + ": " + message});
  }
  bool faultless() const { return !faults_; }
  // False when stdout could not take them.
  bool print() {
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const Line& a, const Line& b) { return a.order < b.order; });
    std::string out;
    for (const Line& line : lines_) out += line.text + "\n";
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
  }

 private:
  struct Line {
    int order;
    std::string text;
  };
  std::vector<Line> lines_;
  bool faults_ = false;
};

// "id:2:key district:50", the way create takes a field list.
std::string layoutText(const std::vector<store::FieldDef>& fields, std::size_t keyIndex) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out += (i ? " " : "") + text::toUtf8(fields[i].name) + ":" + std::to_string(fields[i].width);
    if (i == keyIndex) out += ":key";
  }
  if (fields.empty()) out = "no fields";
  if (keyIndex >= fields.size()) out += " (key index " + std::to_string(keyIndex) + ")";
  return out;
}

// Reads the header and the first kMaxRecords records by the store's own
// decoding, reporting what keeps the table from being the registry's.
TableData load(const registry::TableSchema& schema, int order, const std::string& dir, Report& report) {
  TableData t;
  t.schema = &schema;
  t.order = order;
  t.path = schema.pathIn(dir);
  const auto registrys = [&schema](const store::Header& h) {
    return store::sameLayout(h.fields, schema.fields) && h.keyIndex == 0;
  };
  store::Examination found = store::examine(t.path, registrys, kMaxRecords);
  using Found = store::Examination::Found;
  switch (found.found) {
    case Found::kMissing:
      t.missing = true;
      report.table(t, "missing");
      return t;
    case Found::kNotRegular:
      report.table(t, "not a regular file");
      return t;
    case Found::kUnreadable:
      report.table(t, "cannot be read: " + found.reason);
      return t;
    case Found::kNotATable:
      report.table(t, "missing header: the file does not begin with \"AB\"");
      return t;
    case Found::kDamagedHeader:
      report.table(t, "damaged header: the file ends inside its field definitions");
      return t;
    case Found::kTable:
      break;
  }
  if (!found.refusedJournal.empty()) report.table(t, "journal refused: " + found.refusedJournal);
  if (!found.earlierJournal.empty())
    report.note(t, "journal left by an earlier version of Carbook: " + found.earlierJournal +
                       ": no damage; the next write of the table completes its changes and removes it");
  const store::Header& header = found.header;
  if (!registrys(header)) {
    report.table(t,
                 "header differs from the registry's layout: " + layoutText(header.fields, header.keyIndex) +
                     ", expected " + layoutText(schema.fields, 0));
    return t;
  }
  if (found.partialBytes != 0)
    report.table(t, "partial record at the end: " + std::to_string(found.partialBytes) +
                        " bytes after the last whole record");
  if (found.recordCount > static_cast<std::int64_t>(kMaxRecords))
    report.table(t, std::to_string(found.recordCount) +
                        " records, more than 65536: records past 65536 are not checked");
  t.counter = header.idCounter;
  t.records = std::move(found.records);
  t.readable = true;
  return t;
}

// The first byte of `value` that Windows-1251 has no character for, or kNone.
long firstInvalidByte(const std::string& value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string one(1, value[i]);
    std::string back;
    if (!text::fromUtf8(text::toUtf8(one), back) || back != one) return static_cast<long>(i);
  }
  return kNone;
}

std::string byteText(char c) {
  char out[8];
  std::snprintf(out, sizeof out, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
  return out;
}

// What the other tables hold, for following references.
struct References {
  const TableData& districts;
  const TableData& stations;
  std::vector<bool> districtIds = std::vector<bool>(kIdSpace, false);
  std::vector<long> stationDistrict = std::vector<long>(kIdSpace, kNone);  // by station id: its sid

  References(const TableData& d, const TableData& s) : districts(d), stations(s) {
    for (std::size_t r = 0; r < d.records.size(); ++r) districtIds[d.number(r, field::kId)] = true;
    // The first station of an id, as every lookup by id finds it.
    for (std::size_t r = 0; r < s.records.size(); ++r) {
      long& sid = stationDistrict[s.number(r, field::kId)];
      if (sid == kNone) sid = static_cast<long>(s.number(r, field::kStationDistrict));
    }
  }
};

void checkRecords(const TableData& t, const References& refs, Report& report) {
  std::vector<long> holder(kIdSpace, kNone);  // by id: the first record holding it
  std::unordered_map<std::string, std::size_t> numbers;
  const bool isStations = t.schema == &registry::stationsTable();
  const bool isCars = t.schema == &registry::carsTable();
  // Once id 65535 is handed out the counter starts again from 0, and append
  // skips the ids records hold: ids above the counter are no fault then.
  bool wrapped = false;
  for (std::size_t r = 0; r < t.records.size(); ++r)
    wrapped = wrapped || t.number(r, field::kId) == static_cast<std::size_t>(layout::kMaxNumber);
  for (std::size_t r = 0; r < t.records.size(); ++r) {
    const std::size_t id = t.number(r, field::kId);
    if (holder[id] != kNone)
      report.record(t, r, "id held twice (also by record " + std::to_string(holder[id] + 1) + ")");
    else
      holder[id] = static_cast<long>(r);
    // At the counter's limit append hands out free ids below it.
    if (!wrapped && t.counter < layout::kMaxNumber && id >= t.counter)
      report.record(t, r, "id at or above the counter " + std::to_string(t.counter));

    for (std::size_t f = 0; f < t.schema->fields.size(); ++f) {
      const store::FieldDef& def = t.schema->fields[f];
      if (def.isNumber()) continue;
      const std::string& value = t.records[r][f];
      const long bad = firstInvalidByte(value);
      if (bad != kNone)
        report.record(t, r,
                      text::toUtf8(def.name) + " is not valid Windows-1251 (byte " +
                          byteText(value[static_cast<std::size_t>(bad)]) + " at offset " +
                          std::to_string(bad) + ")");
    }

    if (isStations && refs.districts.known()) {
      const std::size_t sid = t.number(r, field::kStationDistrict);
      if (!refs.districtIds[sid]) report.record(t, r, "sid " + std::to_string(sid) + " names no district");
    }
    if (isCars) {
      const std::size_t cid = t.number(r, field::kCarStation), did = t.number(r, field::kCarDistrict);
      const long stationDistrict = refs.stationDistrict[cid];
      if (refs.stations.known() && stationDistrict == kNone)
        report.record(t, r, "cid " + std::to_string(cid) + " names no station");
      if (refs.districts.known() && !refs.districtIds[did])
        report.record(t, r, "did " + std::to_string(did) + " names no district");
      if (stationDistrict != kNone && static_cast<std::size_t>(stationDistrict) != did)
        report.record(t, r,
                      "did " + std::to_string(did) + " is not the district of station " +
                          std::to_string(cid) + " (district " + std::to_string(stationDistrict) + ")");
      const std::string& number = t.value(r, field::kNumber);
      const auto seen = numbers.emplace(number, r);
      if (!seen.second)
        report.record(t, r,
                      "number \"" + text::toUtf8(number) + "\" is also the number of record " +
                          std::to_string(seen.first->second + 1));
    }
  }
}

}  // namespace

int runCheck(const Args& args) {
  if (args.operands.size() != 2) return usageError("usage: carbook-tool check DIR");
  if (args.format || args.where || args.containing) return usageError("check takes no options");
  const std::string& dir = args.operands[1];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return usageError(dir + " is not a folder");

  Report report;
  const TableData districts = load(registry::districtsTable(), 0, dir, report);
  const TableData models = load(registry::modelsTable(), 1, dir, report);
  const TableData stations = load(registry::stationsTable(), 2, dir, report);
  const TableData cars = load(registry::carsTable(), 3, dir, report);
  const References refs(districts, stations);
  for (const TableData* t : {&districts, &models, &stations, &cars}) checkRecords(*t, refs, report);

  if (!report.print()) {
    std::cerr << "carbook-tool: cannot write the output\n";
    return kFailed;
  }
  return report.faultless() ? kOk : kFailed;
}

}  // namespace tool
