/*
 * Formats rows as csv, tsv or json and holds the text until it can be written. RecordWriter
 * returns each piece as a string; between calls it changes only its record count, which decides
 * the json separators and closing. Spool collects text in memory, then in a temporary file, and
 * writeTo() copies the two out in that order.
 */
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "csv.h"

namespace tool {
namespace {

std::string csvValue(const std::string& v) {
  return csvField(v, ',');
}

std::string tsvValue(const std::string& v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Decides whether a value can stand unquoted as a JSON number: "0" and "120" can, while "", "-5"
// and "007" cannot, and record() writes those as strings.
bool isDecimal(const std::string& v) {
  if (v.empty()) return false;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
  }
  // JSON numbers have no leading zeros.
  return v.size() == 1 || v[0] != '0';
}

std::string separated(const std::vector<std::string>& values, char sep,
                      std::string (*quote)(const std::string&), const char* eol) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) line += sep;
    line += quote(values[i]);
  }
  return line + eol;
}

}  // namespace

bool parseFormat(const std::string& name, Format& out) {
  if (name == "csv") {
    out = Format::kCsv;
  } else if (name == "tsv") {
    out = Format::kTsv;
  } else if (name == "json") {
    out = Format::kJson;
  } else {
    return false;
  }
  return true;
}

RecordWriter::RecordWriter(Format format, std::vector<Column> columns)
    : format_(format), columns_(std::move(columns)) {}

std::string RecordWriter::begin() const {
  if (format_ == Format::kJson) return "[";
  std::vector<std::string> names;
  for (const Column& c : columns_) names.push_back(c.name);
  return line(names);
}

std::string RecordWriter::line(const std::vector<std::string>& values) const {
  const bool csv = format_ == Format::kCsv;
  return separated(values, csv ? ',' : '\t', csv ? csvValue : tsvValue, csv ? "\r\n" : "\n");
}

std::string RecordWriter::record(const Record& r) {
  ++count_;
  if (format_ != Format::kJson) return line(r);
  // The separator goes before a record, so nothing has to be known about the next one. With count_
  // already raised, the first record gets no comma; no records at all give "[]", closed by end().
  std::string out = count_ > 1 ? ",\n{" : "\n{";
  for (std::size_t j = 0; j < columns_.size() && j < r.size(); ++j) {
    if (j) out += ",";
    const std::string& v = r[j];
    out += jsonString(columns_[j].name) + ":" + (columns_[j].number && isDecimal(v) ? v : jsonString(v));
  }
  return out + "}";
}

std::string RecordWriter::end() const {
  if (format_ != Format::kJson) return "";
  return count_ == 0 ? "]\n" : "\n]\n";
}

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      out += buf;
    } else {
      out += c;  // UTF-8 passes through; JSON text is UTF-8
    }
  }
  out += '"';
  return out;
}

Spool::~Spool() {
  if (spill_) std::fclose(spill_);
}

bool Spool::add(const std::string& text) {
  // A table of the registry's layout prints in a few tens of megabytes at
  // most, and stays in memory whole.
  constexpr std::size_t kInMemory = 32 * 1024 * 1024;
  if (!error_.empty()) return false;
  // Once the temporary file exists, even a text that would still fit in memory goes there, or
  // writeTo() would print it too early. A text that crosses the limit is spilled whole, not split.
  if (!spill_ && memory_.size() + text.size() <= kInMemory) {
    memory_ += text;
    return true;
  }
  if (!spill_) spill_ = std::tmpfile();
  if (!spill_ || std::fwrite(text.data(), 1, text.size(), spill_) != text.size()) {
    error_ = std::string("cannot keep the output in a temporary file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool Spool::writeTo(std::FILE* out) {
  if (std::fwrite(memory_.data(), 1, memory_.size(), out) != memory_.size()) return false;
  if (spill_) {
    // Writes to the temporary file are buffered, so a full disk may show only at this flush. The
    // stream must also be repositioned between writing and reading.
    if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0) return false;
    char buffer[64 * 1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, spill_)) > 0)
      if (std::fwrite(buffer, 1, n, out) != n) return false;
    if (std::ferror(spill_)) return false;
  }
  return std::fflush(out) == 0;
}

}  // namespace tool
