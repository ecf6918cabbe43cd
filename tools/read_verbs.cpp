// info, dump, select: the verbs that read one table file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "output.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

// The rows that `scan` visits, gathered while the scan holds the table's
// lock and written once it has let the lock go: a reader whose output
// waits (a full pipe, a pager) never keeps a writer of the table waiting.
int printRows(const store::Table& table, Format format,
              const std::function<store::Status(const store::Table::RowVisitor&)>& scan) {
  std::vector<Column> columns;
  for (const auto& f : table.fields()) columns.push_back({text::toUtf8(f.name), f.isNumber()});
  RecordWriter writer(format, columns);
  Spool spool;
  bool kept = spool.add(writer.begin());
  if (!kept) return failure(table.path(), spool.error());
  Record r;
  const store::Status read = scan([&](const store::Row& row) {
    r.clear();
    for (const store::Cell& c : row.cells()) r.push_back(text::toUtf8(c.value));
    r.resize(columns.size());
    kept = spool.add(writer.record(r));
    return kept;
  });
  if (!read) {
    emit(spool);
    return failure(table.path(), "cannot read every record: " + read.reason());
  }
  if (!kept || !spool.add(writer.end())) return failure(table.path(), spool.error());
  return emit(spool);
}

// The format the options ask for and the table FILE holds; otherwise the
// exit status of the refusal, which has been printed.
int openToPrint(const Args& args, std::optional<store::Table>& table, Format& format) {
  format = Format::kCsv;
  if (args.format && !parseFormat(*args.format, format))
    return usageError("--format is csv, tsv or json, not \"" + *args.format + "\"");
  table = openTable(args.operands[1]);
  return table ? kOk : kFailed;
}

std::string fieldLayout(const store::FieldDef& f) {
  return text::toUtf8(f.name) + ":" + std::to_string(f.width) + (f.key ? ":key" : "");
}

}  // namespace

int runInfo(const Args& args) {
  const std::string& file = args.operands[1];
  const auto opened = openTable(file);
  if (!opened) return kFailed;
  const store::Table& table = *opened;

  std::string fields, keyIndex = "none";
  for (std::size_t i = 0; i < table.fields().size(); ++i) {
    const auto& f = table.fields()[i];
    fields += (i ? " " : "") + fieldLayout(f);
    if (f.key && keyIndex == "none") keyIndex = std::to_string(i);
  }
  const store::Result<long> counted = table.recordCount();
  if (!counted) return failure(file, "cannot read its size: " + counted.status().reason());
  const long records = *counted;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return failure(file, "cannot read its size: " + ec.message());
  // What lies past the last whole record: a partial record of a damaged file.
  const long long body = static_cast<long long>(size) - table.dataOffset();
  const long long trailing = body - static_cast<long long>(records) * table.recordWidth();

  std::string out;
  out += "fields: " + fields + "\n";
  out += "key index: " + keyIndex + "\n";
  out += "id counter: " + std::to_string(table.idCounter()) + "\n";
  out += "data offset: " + std::to_string(table.dataOffset()) + "\n";
  out += "record width: " + std::to_string(table.recordWidth()) + "\n";
  out += "records: " + std::to_string(records) + "\n";
  out += "trailing bytes: " + std::to_string(trailing < 0 ? 0 : trailing) + "\n";
  return emit(out);
}

int runDump(const Args& args) {
  std::optional<store::Table> opened;
  Format format;
  if (const int refused = openToPrint(args, opened, format)) return refused;
  const store::Table& table = *opened;
  // The empty text occurs in every value: every record, in file order.
  return printRows(table, format, [&](const store::Table::RowVisitor& visit) {
    return table.selectContaining(table.fields().front().name, "", visit);
  });
}

int runSelect(const Args& args) {
  std::optional<store::Table> opened;
  Format format;
  if (const int refused = openToPrint(args, opened, format)) return refused;
  const store::Table& table = *opened;
  const store::FieldDef* field = findField(table, args.operands[1], args.operands[2]);
  std::string value;
  if (!field || !toCp1251(args.operands[3], "the value", value)) return kUsage;
  return printRows(table, format, [&](const store::Table::RowVisitor& visit) {
    return args.containing ? table.selectContaining(field->name, value, visit)
                           : table.select(field->name, value, visit);
  });
}

}  // namespace tool
