/*
 * Brings the four tables of a registry into one shape, TableData, and has checkRecords judge their
 * records together. A folder is examined file by file, so faults of the files are reported while
 * loading; a server's registry is read whole inside one bulk change and converted by tableOf. Both
 * ways fill a single Report, which runCheck prints and turns into the exit status.
 */
#include "check.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "open_registry.h"
#include "registry/location.h"
#include "store/examine.h"
#include "store/header.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

// The tables in the order of the report.
const registry::TableSchema* const kOrder[] = {&registry::districtsTable(), &registry::modelsTable(),
                                               &registry::stationsTable(), &registry::carsTable()};

// "id:2:key district:50", the way create takes a field list.
std::string layoutText(const std::vector<store::FieldDef>& fields, std::size_t keyIndex) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out += (i ? " " : "") + text::toUtf8(fields[i].name) + ":" + std::to_string(fields[i].width);
    if (i == keyIndex) out += ":key";
  }
  if (fields.empty()) out = "no fields";
  // An index past the last field marks no entry of the list as key, so it is told separately.
  if (keyIndex >= fields.size()) out += " (key index " + std::to_string(keyIndex) + ")";
  return out;
}

// Reads the header and the first kMaxCheckedRecords records by the store's
// own decoding, reporting what keeps the table from being the registry's.
TableData load(const registry::TableSchema& schema, int order, const std::string& dir, Report& report) {
  // The early returns below leave `readable` false and `records` empty: checkRecords then has no
  // records of this table to walk, and unless the table is missing it does not judge references
  // into it.
  TableData t;
  t.schema = &schema;
  t.order = order;
  t.name = schema.pathIn(dir);
  // Used twice, by examine and on the header it returns, so both go by one idea of the registry's
  // layout: the same fields, with the first as key.
  const auto registrys = [&schema](const store::Header& h) {
    return store::sameLayout(h.fields, schema.fields) && h.keyIndex == 0;
  };
  store::Examination found = store::examine(t.name, registrys, kMaxCheckedRecords);
  using Found = store::Examination::Found;
  switch (found.found) {
    case Found::kMissing:
      // A missing table counts as known and empty, so a reference into it is reported as naming
      // nothing.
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
  // A note leaves the report faultless: this journal alone does not make check fail, while a
  // refused one does.
  if (!found.earlierJournal.empty())
    report.note(t, "journal left by an earlier version of Carbook: " + found.earlierJournal +
                       ": no damage; the next write of the table completes its changes and removes it");
  const store::Header& header = found.header;
  // Values are looked up by their position in the registry's schema, so records of another layout
  // must not be passed on.
  if (!registrys(header)) {
    report.table(t,
                 "header differs from the registry's layout: " + layoutText(header.fields, header.keyIndex) +
                     ", expected " + layoutText(schema.fields, 0));
    return t;
  }
  // No return here or after the next test: the whole records that were read are still checked.
  if (found.partialBytes != 0)
    report.table(t, "partial record at the end: " + std::to_string(found.partialBytes) +
                        " bytes after the last whole record");
  // A table of 70000 records gets this line and has its first 65536 checked. The message spells
  // the limit out, so it has to change together with kMaxCheckedRecords.
  if (found.recordCount > static_cast<std::int64_t>(kMaxCheckedRecords))
    report.table(t, std::to_string(found.recordCount) +
                        " records, more than 65536: records past 65536 are not checked");
  t.counter = header.idCounter;
  t.records = std::move(found.records);
  t.readable = true;
  return t;
}

// The values of a record in its table's field order, as a scan gives them.
std::vector<std::string> valuesOf(const registry::District& d) {
  // TableData::value finds a field by its place in the schema, so two values swapped in one of
  // these lists would be read under each other's names. Numbers become decimal text, which
  // TableData::number parses back.
  return {std::to_string(d.id), d.name};
}
std::vector<std::string> valuesOf(const registry::Model& m) {
  return {std::to_string(m.id), m.name};
}
std::vector<std::string> valuesOf(const registry::Station& s) {
  return {std::to_string(s.id), s.name, std::to_string(s.districtId)};
}
std::vector<std::string> valuesOf(const registry::Car& c) {
  return {std::to_string(c.id),        c.model, c.number, c.owner, std::to_string(c.stationId),
          std::to_string(c.districtId)};
}

// `order` picks the schema as well as the place in the report, so it has to fit the record type: 0
// districts, 1 models, 2 stations, 3 cars.
template <class Record>
TableData tableOf(const std::vector<Record>& records, bool there, std::uint16_t counter, int order,
                  Report& report) {
  TableData t;
  t.schema = kOrder[order];
  t.order = order;
  // The file name up to its first dot; a name without a dot is kept whole.
  t.name = t.schema->fileName.substr(0, t.schema->fileName.find('.'));
  t.counter = counter;
  t.missing = !there;
  t.readable = there;
  if (!there) report.table(t, "missing");
  for (const Record& record : records) t.records.push_back(valuesOf(record));
  return t;
}

// The registry read whole, in one bulk change, so that nothing changes
// while it is read; none, with the reason on stderr, when it cannot be.
std::optional<registry::Contents> readWhole(const std::string& location) {
  const std::unique_ptr<registry::Registry> registry = openRegistry(location);
  if (!registry) return std::nullopt;
  // Declared after the registry it comes from, so it is destroyed before it on each return.
  registry::Result<std::unique_ptr<registry::BulkChange>> bulk = registry->beginBulk();
  if (!bulk) {
    registryFailure(bulk.status());
    return std::nullopt;
  }
  registry::Result<registry::Contents> contents = (*bulk)->read();
  if (!contents) {
    registryFailure(contents.status());
    return std::nullopt;
  }
  return std::move(*contents);
}

}  // namespace

Report checkFolder(const std::string& dir) {
  Report report;
  // In each call the index into kOrder and the `order` argument must agree. All four tables are
  // loaded before any record is judged, because stations refer to districts and cars to both.
  const TableData districts = load(*kOrder[0], 0, dir, report);
  const TableData models = load(*kOrder[1], 1, dir, report);
  const TableData stations = load(*kOrder[2], 2, dir, report);
  const TableData cars = load(*kOrder[3], 3, dir, report);
  checkRecords(districts, models, stations, cars, report);
  return report;
}

Report checkContents(const registry::Contents& c) {
  Report report;
  const registry::Counters& n = c.counters;
  // C++ leaves the order in which these arguments are evaluated open, so "missing" lines may be
  // added in any order; Report::text sorts them by table.
  checkRecords(tableOf(c.districts, c.hasDistricts, n.districts, 0, report),
               tableOf(c.models, c.hasModels, n.models, 1, report),
               tableOf(c.stations, c.hasStations, n.stations, 2, report),
               tableOf(c.cars, c.hasCars, n.cars, 3, report), report);
  return report;
}

int runCheck(const Args& args) {
  if (args.operands.size() != 2) return usageError("usage: carbook-tool check LOCATION");
  if (args.format || args.where || args.containing) return usageError("check takes no options");
  const std::string& location = args.operands[1];
  Report report;
  if (registry::namesServer(location)) {
    const std::optional<registry::Contents> contents = readWhole(location);
    if (!contents) return kFailed;
    report = checkContents(*contents);
  } else {
    std::error_code ec;
    // With the error code an unreadable path does not throw but counts as no folder.
    if (!fs::is_directory(location, ec)) return usageError(location + " is not a folder");
    report = checkFolder(location);
  }
  // If the report cannot be put out the status is kFailed, even when no fault was found.
  if (emit(report.text()) != kOk) return kFailed;
  return report.faultless() ? kOk : kFailed;
}

}  // namespace tool
