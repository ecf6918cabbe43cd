#pragma once
// The formats in which dump and select print rows. Every text is UTF-8 here:
// the verbs convert from Windows-1251 before they call these.

#include <cstdio>
#include <string>
#include <vector>

namespace tool {

enum class Format { kCsv, kTsv, kJson };

// "csv", "tsv" or "json"; false for anything else.
bool parseFormat(const std::string& name, Format& out);

struct Column {
  std::string name;  // UTF-8
  bool number;       // a 2-byte field: its values are decimal text
};
using Record = std::vector<std::string>;  // UTF-8, one per column

// csv: RFC 4180 — a header row of the field names, CRLF after every line, a
// value quoted when it holds a comma, a quote, CR or LF, quotes doubled.
// tsv: a header row, LF line ends; tab, LF, CR and backslash inside a value
// are written \t \n \r \\ since the format cannot hold them.
// json: an array of objects in file order, one per line; number fields as
// JSON numbers, text fields as strings.
// The same, one record at a time, for rows written as they are read:
// begin(), then record() for each, then end().
class RecordWriter {
 public:
  RecordWriter(Format format, std::vector<Column> columns);
  std::string begin() const;
  std::string record(const Record& r);
  std::string end() const;

 private:
  std::string line(const std::vector<std::string>& values) const;

  Format format_;
  std::vector<Column> columns_;
  std::size_t count_ = 0;
};

// A JSON string of UTF-8 text: quotes and backslashes escaped, control
// characters as \u00XX, everything else as it is.
std::string jsonString(const std::string& utf8);

// Output held back until it can be written at once: the verbs that read a
// table gather their output while they hold its lock, and write it only
// after letting the lock go, so a reader whose output waits (a full pipe, a
// pager left open) never keeps a writer out. The first part is kept in
// memory; past that, the rest goes to an anonymous temporary file, so that
// any file can be printed in bounded memory.
class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // False, with the system's reason in error(), when the temporary file
  // cannot be made or written; nothing more is kept then.
  bool add(const std::string& text);
  // Everything added, in order, onto `out`; false when a read or a write fails.
  bool writeTo(std::FILE* out);
  const std::string& error() const { return error_; }

 private:
  std::string memory_;
  std::FILE* spill_ = nullptr;
  std::string error_;
};

}  // namespace tool
