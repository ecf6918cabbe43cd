/*
 * Judges records that are already in memory and collects the findings. checkRecords first indexes
 * the districts and stations by id in a References, then runs checkTable over each table, so
 * following a reference is an array lookup and not a search. Values are kept as text; TableData
 * finds them by field name and parses numbers on demand. Report stores lines as they come and
 * groups them by table only when asked for its text.
 */
#include "check_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "store/layout.h"
#include "text/cp1251.h"

namespace tool {
namespace {

namespace layout = store::layout;
namespace field = registry::field;

// One slot for each number from 0 to kMaxNumber. The arrays of this size are indexed without a
// bounds check, so ids and references read from records must not exceed kMaxNumber.
constexpr std::size_t kIdSpace = static_cast<std::size_t>(layout::kMaxNumber) + 1;
// Below zero, so it cannot be mistaken for an id, a record index or a byte offset.
constexpr long kNone = -1;

// By byte: whether Windows-1251 has a character for it, as its conversion
// to UTF-8 and back says. Worked out once: a registry has millions of bytes.
const std::array<bool, 256>& characterBytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> out{};
    for (std::size_t b = 0; b < out.size(); ++b) {
      const std::string one(1, static_cast<char>(b));
      std::string back;
      // Both tests count: the conversion back may refuse the text, or give something other than
      // the byte that went in.
      out[b] = text::fromUtf8(text::toUtf8(one), back) && back == one;
    }
    return out;
  }();
  return table;
}

// The first byte of `value` that Windows-1251 has no character for, or kNone.
long firstInvalidByte(const std::string& value) {
  const std::array<bool, 256>& characters = characterBytes();
  // Where char is signed, a byte such as 0xC0 is negative and would index far outside the table
  // without the cast.
  for (std::size_t i = 0; i < value.size(); ++i)
    if (!characters[static_cast<unsigned char>(value[i])]) return static_cast<long>(i);
  return kNone;
}

std::string byteText(char c) {
  char out[8];
  // Going through unsigned char first keeps a high byte at two digits: 0xC0 would otherwise be
  // widened to 0xFFFFFFC0 where char is signed.
  std::snprintf(out, sizeof out, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
  return out;
}

// What the other tables hold, for following references.
struct References {
  // Held by reference for their known(), so both tables must outlive this object.
  const TableData& districts;
  const TableData& stations;
  std::vector<bool> districtIds = std::vector<bool>(kIdSpace, false);
  std::vector<long> stationDistrict = std::vector<long>(kIdSpace, kNone);  // by station id: its sid

  References(const TableData& d, const TableData& s) : districts(d), stations(s) {
    for (std::size_t r = 0; r < d.records.size(); ++r) districtIds[d.number(r, field::kId)] = true;
    // The first station of an id, as every lookup by id finds it.
    for (std::size_t r = 0; r < s.records.size(); ++r) {
      // With stations (id 7, sid 2) and then (id 7, sid 5), slot 7 keeps 2.
      long& sid = stationDistrict[s.number(r, field::kId)];
      if (sid == kNone) sid = static_cast<long>(s.number(r, field::kStationDistrict));
    }
  }
};

void checkTable(const TableData& t, const References& refs, Report& report) {
  std::vector<long> holder(kIdSpace, kNone);  // by id: the first record holding it
  std::unordered_map<std::string, std::size_t> numbers;
  const bool isStations = t.schema == &registry::stationsTable();
  const bool isCars = t.schema == &registry::carsTable();
  // Once id 65535 is handed out the counter starts again from 0, and append
  // skips the ids records hold: ids above the counter are no fault then.
  bool wrapped = false;
  // Needs a pass of its own, since records ahead of the one with id 65535 are judged by it too.
  // With counter 10, id 12 is reported; if another record holds 65535, it is not.
  for (std::size_t r = 0; r < t.records.size(); ++r)
    wrapped = wrapped || t.number(r, field::kId) == static_cast<std::size_t>(layout::kMaxNumber);
  for (std::size_t r = 0; r < t.records.size(); ++r) {
    const std::size_t id = t.number(r, field::kId);
    // The slot keeps the first holder: if records 1, 4 and 7 share an id, 4 and 7 are reported and
    // both name record 1.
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
      // One line per field at most, for its first bad byte.
      const long bad = firstInvalidByte(value);
      if (bad != kNone)
        report.record(t, r,
                      text::toUtf8(def.name) + " is not valid Windows-1251 (byte " +
                          byteText(value[static_cast<std::size_t>(bad)]) + " at offset " +
                          std::to_string(bad) + ")");
    }

    // The ids of an unread districts table are all unset, and without known() each station would
    // be reported.
    if (isStations && refs.districts.known()) {
      const std::size_t sid = t.number(r, field::kStationDistrict);
      if (!refs.districtIds[sid]) report.record(t, r, "sid " + std::to_string(sid) + " names no district");
    }
    if (isCars) {
      const std::size_t cid = t.number(r, field::kCarStation), did = t.number(r, field::kCarDistrict);
      // Stays kNone for each car when the stations could not be read, which also switches off the
      // comparison of districts below.
      const long stationDistrict = refs.stationDistrict[cid];
      if (refs.stations.known() && stationDistrict == kNone)
        report.record(t, r, "cid " + std::to_string(cid) + " names no station");
      if (refs.districts.known() && !refs.districtIds[did])
        report.record(t, r, "did " + std::to_string(did) + " names no district");
      // If station 4 lies in district 2, a car with cid 4 and did 3 is reported here even though
      // district 3 exists.
      if (stationDistrict != kNone && static_cast<std::size_t>(stationDistrict) != did)
        report.record(t, r,
                      "did " + std::to_string(did) + " is not the district of station " +
                          std::to_string(cid) + " (district " + std::to_string(stationDistrict) + ")");
      const std::string& number = t.value(r, field::kNumber);
      // emplace leaves an earlier entry in place, so later cars point to the first one with that
      // number. Numbers are compared byte for byte, and two empty ones are equal too.
      const auto seen = numbers.emplace(number, r);
      if (!seen.second)
        report.record(t, r,
                      "number \"" + text::toUtf8(number) + "\" is also the number of record " +
                          std::to_string(seen.first->second + 1));
    }
  }
}

}  // namespace

const std::string& TableData::value(std::size_t record, const std::string& field) const {
  std::size_t at = 0;  // the registry's own names only
  while (at + 1 < schema->fields.size() && schema->fields[at].name != field) ++at;
  return records[record][at];
}

std::size_t TableData::number(std::size_t record, const std::string& field) const {
  // std::stoul throws on text that does not begin with a number, so this is for number fields
  // only.
  return static_cast<std::size_t>(std::stoul(value(record, field)));
}

void Report::table(const TableData& t, const std::string& message) {
  lines_.push_back({t.order, t.name + ": " + message});
  faults_ = true;
}

void Report::record(const TableData& t, std::size_t r, const std::string& message) {
  // Records are counted from 1 in the report: index 0 is "record 1". The id is looked up in `t`,
  // so `r` must be a valid index there.
  lines_.push_back({t.order, t.name + ": record " + std::to_string(r + 1) + ", id " + t.value(r, field::kId) +
                                 ": " + message});
  faults_ = true;
}

void Report::note(const TableData& t, const std::string& message) {
  lines_.push_back({t.order, t.name + ": " + message});
}

std::string Report::text() const {
  // Sorts a copy, so the report itself stays as it is and can still grow.
  std::vector<Line> lines = lines_;
  // Has to be stable: lines of one table compare equal and must keep the order in which they were
  // found.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.order < b.order; });
  std::string out;
  for (const Line& line : lines) out += line.text + "\n";
  return out;
}

void checkRecords(const TableData& districts, const TableData& models, const TableData& stations,
                  const TableData& cars, Report& report) {
  // Models are not indexed, because a car holds its model as text and not as an id.
  const References refs(districts, stations);
  for (const TableData* t : {&districts, &models, &stations, &cars}) checkTable(*t, refs, report);
}

}  // namespace tool
