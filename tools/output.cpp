#include "output.h"

#include <cstdio>
#include <utility>

namespace tool {
namespace {

std::string csvValue(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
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

std::string jsonString(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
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

std::string formatRecords(Format format, const std::vector<Column>& columns,
                          const std::vector<Record>& records) {
  RecordWriter writer(format, columns);
  std::string out = writer.begin();
  for (const Record& r : records) out += writer.record(r);
  return out + writer.end();
}

}  // namespace tool
