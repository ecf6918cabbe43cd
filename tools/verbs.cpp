/*
 * What the verbs share: opening a table file, turning command-line text into fields and stored
 * values, and reporting the outcome. A verb opens its table first, because parseAssignments and
 * parseWhere look names up in that table's fields through findField and convert values through
 * toCp1251. These helpers print the reason for a refusal themselves, so the caller only has to
 * return the matching status.
 */
#include "verbs.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>

#include "store/layout.h"
#include "text/cp1251.h"

namespace tool {

namespace fs = std::filesystem;

namespace layout = store::layout;

int failure(const std::string& file, const std::string& reason) {
  std::cerr << "carbook-tool: " << file << ": " << reason << "\n";
  return kFailed;
}

namespace {

int outputFailed() {
  std::cerr << "carbook-tool: cannot write the output\n";
  return kFailed;
}

}  // namespace

int emit(const std::string& out) {
  // The flush matters: fwrite can succeed while the data is still buffered, and a full disk would
  // then go unreported.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
    return outputFailed();
  return kOk;
}

int emit(Spool& out) {
  return out.writeTo(stdout) ? kOk : outputFailed();
}

// Five characters at most keep the result at 99999 or below, so it cannot overflow. With a maximum
// of 65535, "00007" gives 7, "65536" is refused by the last comparison and "000007" by its length.
// After a refusal `out` may hold a partial or too large number.
bool parseDecimal(const std::string& s, long max, long& out) {
  if (s.empty() || s.size() > 5) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out <= max;
}

std::optional<store::Table> openTable(const std::string& file) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) {
    failure(file, "is a folder, not a table file");
    return std::nullopt;
  }
  store::Table table(file);
  // An empty field list is the sign that the table cannot be used. The header status may still be
  // good then, with no reason to print, so the message below supplies one.
  if (!table.fields().empty()) return table;
  const store::Status& header = table.headerStatus();
  failure(file, header ? "damaged header (it declares no fields)" : header.reason());
  return std::nullopt;
}

bool toCp1251(const std::string& utf8, const std::string& what, std::string& out) {
  if (text::fromUtf8(utf8, out)) return true;
  text::Unconvertible u;
  // The text is searched for the offending character only after the conversion has failed.
  text::findUnconvertible(utf8, u);
  std::string reason;
  if (u.invalidUtf8) {
    reason = "it is not valid UTF-8 (at byte " + std::to_string(u.offset) + ")";
  } else {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u.codePoint));
    // The sequence is valid UTF-8 here, so its lead byte gives its length.
    const auto lead = static_cast<unsigned char>(utf8[u.offset]);
    // The lead byte 0xE4 of U+4E2D is below 0xF0, so 3 bytes are echoed: the whole character, not
    // a broken piece of it.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    reason = "Windows-1251 has no " + utf8.substr(u.offset, length) + " (" + code + ")";
  }
  // Invalid UTF-8 is not echoed: the output stays UTF-8.
  usageError(what + (u.invalidUtf8 ? "" : " \"" + utf8 + "\"") + " cannot be stored: " + reason +
             "; nothing written");
  return false;
}

namespace {

std::string fieldList(const store::Table& table) {
  std::string list;
  for (const auto& f : table.fields()) list += (list.empty() ? "" : ", ") + text::toUtf8(f.name);
  return list;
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
    // The digits are passed on as typed, leading zeros included.
    out = valueUtf8;
    return true;
  }
  if (!toCp1251(valueUtf8, "the value of " + name, out)) return false;
  // The width is compared after conversion: five Cyrillic letters are 10 bytes in UTF-8 but 5
  // here, and fit a width of 5.
  if (out.size() > static_cast<std::size_t>(field.width)) {
    usageError("the value of " + name + " is " + std::to_string(out.size()) +
               " bytes in Windows-1251; the field holds " + std::to_string(field.width));
    return false;
  }
  return true;
}

}  // namespace

const store::FieldDef* findField(const store::Table& table, const std::string& file,
                                 const std::string& nameUtf8) {
  std::string name;
  // A name that Windows-1251 cannot hold matches no field, so it gets the same message as an
  // unknown one.
  if (text::fromUtf8(nameUtf8, name)) {
    for (const auto& f : table.fields()) {
      // The pointer refers to the table's own field, which lets runUpdate match assignments to
      // fields by address.
      if (f.name == name) return &f;
    }
  }
  usageError(file + " has no field \"" + nameUtf8 + "\" (its fields: " + fieldList(table) + ")");
  return nullptr;
}

// Stops at the first bad operand; `out` may then already hold the assignments before it.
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
  // Unlike an assigned value, this one is converted but not measured against the field, as it is
  // compared and not stored. The key is allowed here too.
  return toCp1251(valueUtf8, "the value of --where " + name, value);
}

int usageError(const std::string& message) {
  std::cerr << "carbook-tool: " << message << "\nTry 'carbook-tool --help'.\n";
  return kUsage;
}

}  // namespace tool
