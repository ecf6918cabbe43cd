#pragma once
// CSV as RFC 4180 writes it, and the guard that keeps a spreadsheet from
// running a cell as a formula. Texts are UTF-8 here.

#include <cstddef>
#include <cstdio>
#include <string>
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

// Reads RFC 4180 records from a file one at a time, so memory stays that of
// one record whatever the file: fields split at the separator, quoted fields
// may hold separators, quotes (doubled) and line ends; lines end in CRLF or
// LF; empty lines are skipped. A UTF-8 byte order mark at the start is
// skipped, and the separator is the one of comma and semicolon that splits
// the first record into more fields outside quotes.
class CsvReader {
 public:
  // A field of more than `maxField` bytes or a record of more than
  // `maxRecord` bytes stops the reading.
  CsvReader(std::FILE* file, std::size_t maxField, std::size_t maxRecord);

  enum class Next { kRecord, kEnd, kFailed };
  // The next record, or the end of the file, or a failure: a quote left open,
  // text after a closing quote, a field or record over its bound, a read
  // error. After a failure, problem() and problemLine() say what and where.
  Next next(CsvRecord& out);
  char separator() const { return separator_; }
  const std::string& problem() const { return problem_; }
  std::size_t problemLine() const { return problemLine_; }

 private:
  // The buffer holds at least `n` bytes from at_ on, or all the file has left.
  bool ensure(std::size_t n);
  int peek();  // the next byte, or -1 at the end (or on a read error)
  bool atLineEnd();
  void skipLineEnd();
  void pickSeparator();
  Next fail(std::size_t line, std::string what);
  Next readError();
  Next readField(std::size_t recordStart, std::size_t recordLine, std::string& field);

  std::FILE* file_;
  std::size_t maxField_, maxRecord_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, have_ = 0;
  bool eof_ = false, started_ = false;
  char separator_ = ',';
  std::size_t line_ = 1;
  std::size_t taken_ = 0;  // bytes read past so far
  int readError_ = 0;      // errno of a failed read
  std::string problem_;
  std::size_t problemLine_ = 0;
};

}  // namespace tool
