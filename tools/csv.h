#pragma once
// CSV as RFC 4180 writes it, and the guard that keeps a spreadsheet from
// running a cell as a formula. Texts are UTF-8 here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// A field: quoted, with quotes doubled, when it holds the separator, a quote,
// CR or LF; as it is otherwise.
std::string csvField(const std::string& value, char separator);

// A spreadsheet runs a cell beginning with = + - @, a tab or a carriage
// return as a formula; a leading apostrophe makes it text. guardFormula adds
// one to such a value, and to one that already begins with apostrophes
// followed by such a character, so that unguardFormula, which takes one
// apostrophe off exactly those, gives every value back unchanged.
std::string guardFormula(const std::string& value);
std::string unguardFormula(const std::string& value);

struct CsvRecord {
  std::size_t line;  // the line of the file on which the record begins, from 1
  std::vector<std::string> fields;
};

// Splits RFC 4180 text into records: fields split at `separator`, quoted
// fields may hold separators, quotes (doubled) and line ends; lines end in
// CRLF or LF. Empty lines are skipped. False, with `errorLine` set, for a
// quote left open or text after a closing quote.
bool parseCsv(std::string_view text, char separator, std::vector<CsvRecord>& out, std::size_t& errorLine);

}  // namespace tool
