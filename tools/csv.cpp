#include "csv.h"

namespace tool {
namespace {

bool isFormulaStart(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// The value begins with apostrophes (at least `least` of them), then a
// character a spreadsheet takes for the start of a formula.
bool guardedShape(const std::string& value, std::size_t least) {
  std::size_t quotes = value.find_first_not_of('\'');
  if (quotes == std::string::npos || quotes < least) return false;
  return isFormulaStart(value[quotes]);
}

}  // namespace

std::string csvField(const std::string& value, char separator) {
  if (value.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string guardFormula(const std::string& value) {
  return guardedShape(value, 0) ? "'" + value : value;
}

std::string unguardFormula(const std::string& value) {
  return guardedShape(value, 1) ? value.substr(1) : value;
}

bool parseCsv(std::string_view text, char separator, std::vector<CsvRecord>& out, std::size_t& errorLine) {
  std::size_t line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    // An empty line holds no record.
    if (text[i] == '\n' || (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    CsvRecord record{line, {}};
    for (;;) {
      std::string field;
      if (i < n && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= n) {
            errorLine = record.line;
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        if (i < n && text[i] != separator && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
          errorLine = line;
          return false;
        }
      } else {
        while (i < n && text[i] != separator && text[i] != '\n' &&
               !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'))
          field += text[i++];
      }
      record.fields.push_back(std::move(field));
      if (i < n && text[i] == separator) {
        ++i;
        continue;
      }
      break;
    }
    if (i < n) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
    }
    out.push_back(std::move(record));
  }
  return true;
}

}  // namespace tool
