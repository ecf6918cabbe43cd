#include "verbs.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "output.h"
#include "registry/schema.h"
#include "store/error.h"
#include "store/layout.h"
#include "store/table.h"
#include "store/write_scope.h"
#include "text/cp1251.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

namespace layout = store::layout;

int failure(const std::string& file, const std::string& reason) {
  std::cerr << "carbook-tool: " << file << ": " << reason << "\n";
  return kFailed;
}

// Writes everything or reports that stdout failed (a full disk, a closed pipe).
int emit(const std::string& out) {
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::cerr << "carbook-tool: cannot write the output\n";
    return kFailed;
  }
  return kOk;
}

// Plain decimal digits, at most `max`; no sign, no spaces.
bool parseDecimal(const std::string& s, long max, long& out) {
  if (s.empty() || s.size() > 5) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out <= max;
}

// The table in `file` when it holds one: it begins with "AB" and its header
// reads whole; otherwise the store's reason is printed. A folder is turned
// away before the store opens it.
std::optional<store::Table> openTable(const std::string& file) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) {
    failure(file, "is a folder, not a table file");
    return std::nullopt;
  }
  store::setLastError("damaged header (it declares no fields)");  // what a header of no fields leaves
  store::Table table(file);
  if (!table.fields().empty()) return table;
  failure(file, store::lastError());
  return std::nullopt;
}

// A UTF-8 text as Windows-1251, or a usage error naming what it was for and
// the character that stopped it.
bool toCp1251(const std::string& utf8, const std::string& what, std::string& out) {
  if (text::fromUtf8(utf8, out)) return true;
  text::Unconvertible u;
  text::findUnconvertible(utf8, u);
  std::string reason;
  if (u.invalidUtf8) {
    reason = "it is not valid UTF-8 (at byte " + std::to_string(u.offset) + ")";
  } else {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u.codePoint));
    // The sequence is valid UTF-8 here, so its lead byte gives its length.
    const auto lead = static_cast<unsigned char>(utf8[u.offset]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    reason = "Windows-1251 has no " + utf8.substr(u.offset, length) + " (" + code + ")";
  }
  // Invalid UTF-8 is not echoed: the output stays UTF-8.
  usageError(what + (u.invalidUtf8 ? "" : " \"" + utf8 + "\"") + " cannot be stored: " + reason +
             "; nothing written");
  return false;
}

std::string fieldList(const store::Table& table) {
  std::string list;
  for (const auto& f : table.fields()) list += (list.empty() ? "" : ", ") + text::toUtf8(f.name);
  return list;
}

// The first field of that (UTF-8) name; a usage error when there is none,
// since the store would read such a name as "Empty" in every row.
const store::FieldDef* findField(const store::Table& table, const std::string& file,
                                 const std::string& nameUtf8) {
  std::string name;
  if (text::fromUtf8(nameUtf8, name)) {
    for (const auto& f : table.fields()) {
      if (f.name == name) return &f;
    }
  }
  usageError(file + " has no field \"" + nameUtf8 + "\" (its fields: " + fieldList(table) + ")");
  return nullptr;
}

// A value the field can hold as given: a number 0..65535 for a number
// field, at most width bytes of Windows-1251 for a text field. The store
// would cut a long text or refuse a bad number; the tool says so instead.
bool checkValue(const store::FieldDef& field, const std::string& valueUtf8, std::string& out) {
  const std::string name = text::toUtf8(field.name);
  if (field.isNumber()) {
    long number;
    if (!parseDecimal(valueUtf8, layout::kMaxNumber, number)) {
      usageError("the value of " + name + " must be a number from 0 to 65535, not \"" + valueUtf8 + "\"");
      return false;
    }
    out = valueUtf8;
    return true;
  }
  if (!toCp1251(valueUtf8, "the value of " + name, out)) return false;
  if (out.size() > static_cast<std::size_t>(field.width)) {
    usageError("the value of " + name + " is " + std::to_string(out.size()) +
               " bytes in Windows-1251; the field holds " + std::to_string(field.width));
    return false;
  }
  return true;
}

struct Assignment {
  const store::FieldDef* field;
  std::string value;  // Windows-1251
};

// FIELD=VALUE operands: known fields, each once, never the key (the store
// hands it out and never rewrites it), values the fields can hold.
bool parseAssignments(const store::Table& table, const std::string& file,
                      const std::vector<std::string>& operands, std::vector<Assignment>& out) {
  std::set<const store::FieldDef*> seen;
  for (const std::string& arg : operands) {
    std::string name, value;
    if (!tool::splitAssignment(arg, name, value)) {
      usageError("expected FIELD=VALUE, not \"" + arg + "\"");
      return false;
    }
    const store::FieldDef* field = findField(table, file, name);
    if (!field) return false;
    if (field->holdsId()) {
      usageError(name + " is the key: the store hands it out and never rewrites it");
      return false;
    }
    if (!seen.insert(field).second) {
      usageError(name + " given twice");
      return false;
    }
    Assignment a{field, {}};
    if (!checkValue(*field, value, a.value)) return false;
    out.push_back(std::move(a));
  }
  return true;
}

// --where FIELD=VALUE: a known field and the value as Windows-1251. Matching
// is the store's: exact bytes, numbers by their decimal text.
bool parseWhere(const store::Table& table, const std::string& file, const Args& args, std::string& field,
                std::string& value) {
  if (!args.where) {
    usageError("--where FIELD=VALUE is required");
    return false;
  }
  std::string name, valueUtf8;
  if (!splitAssignment(*args.where, name, valueUtf8)) {
    usageError("--where expects FIELD=VALUE, not \"" + *args.where + "\"");
    return false;
  }
  const store::FieldDef* f = findField(table, file, name);
  if (!f) return false;
  field = f->name;
  return toCp1251(valueUtf8, "the value of --where " + name, value);
}

bool operandCount(const Args& args, std::size_t min, std::size_t max, const char* usage) {
  const std::size_t n = args.operands.size() - 1;  // without the verb
  if (n < min || n > max) {
    usageError(std::string("usage: carbook-tool ") + usage);
    return false;
  }
  return true;
}

// Options a verb does not take are errors rather than silently ignored.
bool onlyOptions(const Args& args, bool format, bool containing, bool where) {
  if (args.format && !format) return usageError(args.operands[0] + " takes no --format"), false;
  if (args.containing && !containing) return usageError(args.operands[0] + " takes no --containing"), false;
  if (args.where && !where) return usageError(args.operands[0] + " takes no --where"), false;
  return true;
}

// The rows that `scan` visits, written as they are read, so that memory
// stays that of one row and a buffer whatever the table holds.
int printRows(const store::Table& table, Format format,
              const std::function<bool(const store::Table::RowVisitor&)>& scan) {
  std::vector<Column> columns;
  for (const auto& f : table.fields()) columns.push_back({text::toUtf8(f.name), f.isNumber()});
  RecordWriter writer(format, columns);
  constexpr std::size_t kFlushAt = 64 * 1024;
  std::string out = writer.begin();
  bool written = true;
  const bool read = scan([&](const store::Row& row) {
    Record r;
    for (const store::Cell& c : row.cells()) r.push_back(text::toUtf8(c.value));
    r.resize(columns.size());
    out += writer.record(r);
    if (out.size() >= kFlushAt) {
      written = emit(out) == kOk;
      out.clear();
    }
    return written;
  });
  if (!written) return kFailed;
  if (!read) {
    emit(out);
    return failure(table.path(), "cannot read every record: " + store::lastError());
  }
  return emit(out + writer.end());
}

bool chosenFormat(const Args& args, Format& format) {
  format = Format::kCsv;
  if (args.format && !parseFormat(*args.format, format)) {
    usageError("--format is csv, tsv or json, not \"" + *args.format + "\"");
    return false;
  }
  return true;
}

std::string fieldSpec(const store::FieldDef& f) {
  return text::toUtf8(f.name) + ":" + std::to_string(f.width) + (f.key ? ":key" : "");
}

}  // namespace

int usageError(const std::string& message) {
  std::cerr << "carbook-tool: " << message << "\nTry 'carbook-tool --help'.\n";
  return kUsage;
}

int runInfo(const Args& args) {
  if (!operandCount(args, 1, 1, "info FILE") || !onlyOptions(args, false, false, false)) return kUsage;
  const std::string& file = args.operands[1];
  const auto opened = openTable(file);
  if (!opened) return kFailed;
  const store::Table& table = *opened;

  std::string fields, keyIndex = "none";
  for (std::size_t i = 0; i < table.fields().size(); ++i) {
    const auto& f = table.fields()[i];
    fields += (i ? " " : "") + fieldSpec(f);
    if (f.key && keyIndex == "none") keyIndex = std::to_string(i);
  }
  const long records = table.recordCount();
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
  if (!operandCount(args, 1, 1, "dump FILE [--format csv|tsv|json]") ||
      !onlyOptions(args, true, false, false)) {
    return kUsage;
  }
  Format format;
  if (!chosenFormat(args, format)) return kUsage;
  const std::string& file = args.operands[1];
  const auto opened = openTable(file);
  if (!opened) return kFailed;
  const store::Table& table = *opened;
  // The empty text occurs in every value: every record, in file order.
  return printRows(table, format, [&](const store::Table::RowVisitor& visit) {
    return table.selectContaining(table.fields().front().name, "", visit);
  });
}

int runSelect(const Args& args) {
  if (!operandCount(args, 3, 3, "select FILE FIELD VALUE [--containing] [--format csv|tsv|json]") ||
      !onlyOptions(args, true, true, false)) {
    return kUsage;
  }
  Format format;
  if (!chosenFormat(args, format)) return kUsage;
  const std::string& file = args.operands[1];
  const auto opened = openTable(file);
  if (!opened) return kFailed;
  const store::Table& table = *opened;
  const store::FieldDef* field = findField(table, file, args.operands[2]);
  std::string value;
  if (!field || !toCp1251(args.operands[3], "the value", value)) return kUsage;
  return printRows(table, format, [&](const store::Table::RowVisitor& visit) {
    return args.containing ? table.selectContaining(field->name, value, visit)
                           : table.select(field->name, value, visit);
  });
}

int runCreate(const Args& args) {
  if (!operandCount(args, 2, layout::kMaxFields + 1, "create FILE NAME:WIDTH[:key] ...") ||
      !onlyOptions(args, false, false, false)) {
    return kUsage;
  }
  const std::string& file = args.operands[1];
  std::vector<store::FieldDef> fields;
  std::set<std::string> names;
  bool haveKey = false;
  for (std::size_t i = 2; i < args.operands.size(); ++i) {
    // Parsed from the right, so a name may itself hold a colon.
    std::string fieldText = args.operands[i];
    bool key = false;
    if (fieldText.size() >= 4 && fieldText.compare(fieldText.size() - 4, 4, ":key") == 0) {
      key = true;
      fieldText.resize(fieldText.size() - 4);
    }
    const auto colon = fieldText.rfind(':');
    const std::string widthText = colon == std::string::npos ? "" : fieldText.substr(colon + 1);
    long width;
    if (!parseDecimal(widthText, layout::kMaxWidth, width) || width < 1) {
      return usageError("expected NAME:WIDTH[:key] with a width from 1 to 65535, not \"" + args.operands[i] +
                        "\"");
    }
    std::string name;
    if (!toCp1251(fieldText.substr(0, colon), "the field name", name)) return kUsage;
    if (name.size() > layout::kMaxNameLength)
      return usageError("a field name is at most 255 bytes: \"" + fieldText.substr(0, colon) + "\"");
    if (!names.insert(name).second) return usageError("field " + fieldText.substr(0, colon) + " given twice");
    if (key && haveKey) return usageError("only one field can be the key");
    haveKey = haveKey || key;
    fields.emplace_back(name, static_cast<int32_t>(width), key);
  }
  store::Table table(file);
  if (!table.create(fields)) return failure(file, "cannot be created: " + store::lastError());
  return kOk;
}

int runCreateRegistry(const Args& args) {
  if (!operandCount(args, 1, 1, "create-registry DIR") || !onlyOptions(args, false, false, false))
    return kUsage;
  const std::string& dir = args.operands[1];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return failure(dir, "no such folder");
  const registry::TableSchema* schemas[] = {&registry::districtsTable(), &registry::modelsTable(),
                                            &registry::stationsTable(), &registry::carsTable()};
  // New tables only: creating over an existing table would empty it.
  for (const auto* s : schemas) {
    const std::string path = s->pathIn(dir);
    if (fs::exists(path, ec)) return failure(path, "already exists; create-registry makes new tables only");
  }
  for (const auto* s : schemas) {
    const std::string path = s->pathIn(dir);
    store::Table table(path);
    if (!table.create(s->fields)) return failure(path, "cannot be created: " + store::lastError());
  }
  return kOk;
}

int runAppend(const Args& args) {
  if (!operandCount(args, 2, static_cast<std::size_t>(-1), "append FILE FIELD=VALUE ...") ||
      !onlyOptions(args, false, false, false)) {
    return kUsage;
  }
  const std::string& file = args.operands[1];
  auto opened = openTable(file);
  if (!opened) return kFailed;
  store::Table& table = *opened;
  std::vector<Assignment> values;
  if (!parseAssignments(table, file, {args.operands.begin() + 2, args.operands.end()}, values)) return kUsage;
  // Fields not given are written as the store writes them: "Empty" or 0.
  store::Row row;
  for (const Assignment& a : values) row.add(a.field->name, a.field->width).setValue(a.value);
  if (!table.append(row)) return failure(file, "cannot append the record: " + store::lastError());
  return kOk;
}

int runUpdate(const Args& args) {
  if (!operandCount(args, 2, static_cast<std::size_t>(-1),
                    "update FILE --where FIELD=VALUE FIELD=VALUE ...") ||
      !onlyOptions(args, false, false, true)) {
    return kUsage;
  }
  const std::string& file = args.operands[1];
  auto opened = openTable(file);
  if (!opened) return kFailed;
  std::string whereField, whereValue;
  if (!parseWhere(*opened, file, args, whereField, whereValue)) return kUsage;
  std::vector<Assignment> values;
  if (!parseAssignments(*opened, file, {args.operands.begin() + 2, args.operands.end()}, values))
    return kUsage;

  // The record is read and rewritten under one hold of the lock, so a change
  // another program makes to it in between cannot be lost.
  // (A header changed since the table was opened makes the update fail.)
  store::WriteScope scope(*opened);
  if (!scope) return failure(file, store::lastError());
  store::Table& table = *opened;

  // The store rewrites every field of the record and writes "Empty" or 0 for
  // a field the row lacks; the fields not given keep their values, so the
  // row starts from the record the store will rewrite: the first match. (Its
  // number key is in the row too; the store never writes it.)
  store::RowList current;
  table.select(current, whereField, whereValue);
  if (current.empty()) return failure(file, "no record where " + *args.where);
  store::Row row;
  for (const auto& f : table.fields()) {
    std::string value = current.front().get(f.name);
    for (const Assignment& a : values) {
      if (a.field == &f) value = a.value;
    }
    row.add(f.name, f.width).setValue(value);
  }
  if (!table.update(row, whereField, whereValue))
    return failure(file, "cannot update the record: " + store::lastError());
  return kOk;
}

int runRemove(const Args& args) {
  if (!operandCount(args, 1, 1, "remove FILE --where FIELD=VALUE") ||
      !onlyOptions(args, false, false, true)) {
    return kUsage;
  }
  const std::string& file = args.operands[1];
  auto opened = openTable(file);
  if (!opened) return kFailed;
  store::Table& table = *opened;
  std::string whereField, whereValue;
  if (!parseWhere(table, file, args, whereField, whereValue)) return kUsage;
  if (!table.remove(whereField, whereValue))
    return failure(file, "cannot remove the records: " + store::lastError());
  return kOk;
}

}  // namespace tool
