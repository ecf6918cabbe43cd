#include "registry/server_values.h"

#include <algorithm>
#include <cstring>

namespace registry::server {

std::string stored(const std::string& value) {
  return std::string(value.c_str(), std::min(std::strlen(value.c_str()), kTextWidth));
}

Param matching(const std::string& value) {
  if (value.size() > kTextWidth || value.find('\0') != std::string::npos) return std::nullopt;
  return value;
}

std::string searched(const std::string& text) {
  return std::string(text.c_str());
}

Status checkNumber(int value, const char* fieldName) {
  if (value >= 0 && value <= 65535) return Status();
  return Status::failure(std::string("the value of ") + fieldName + " is not a number from 0 to 65535");
}

std::string number(int value) {
  return std::to_string(value);
}

// Each element quoted, with its quotes and backslashes escaped: inside
// quotes nothing else is read as the array's syntax, so a text is taken
// whole, whatever bytes it holds.
std::string textArray(const std::vector<std::string>& values) {
  std::string out = "{";
  for (const std::string& value : values) {
    if (out.size() > 1) out += ',';
    out += '"';
    for (const char c : stored(value)) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

std::string numberArray(const std::vector<int>& values) {
  std::string out = "{";
  for (const int value : values) {
    if (out.size() > 1) out += ',';
    out += std::to_string(value);
  }
  return out + "}";
}

std::vector<int> numbersOf(const std::string& array) {
  std::vector<int> out;
  int n = 0;
  bool inNumber = false;
  for (const char c : array) {
    if (c >= '0' && c <= '9') {
      n = (inNumber ? n * 10 : 0) + (c - '0');
      inNumber = true;
    } else if (inNumber) {
      out.push_back(n);
      inNumber = false;
    }
  }
  return out;
}

District districtAt(const Rows& rows, int i) {
  return District{rows.number(i, 0), rows.text(i, 1)};
}

Model modelAt(const Rows& rows, int i) {
  return Model{rows.number(i, 0), rows.text(i, 1)};
}

Station stationAt(const Rows& rows, int i) {
  return Station{rows.number(i, 0), rows.text(i, 1), rows.number(i, 2)};
}

Car carAt(const Rows& rows, int i) {
  return Car{rows.number(i, 0), rows.text(i, 1),   rows.text(i, 2),
             rows.text(i, 3),   rows.number(i, 4), rows.number(i, 5)};
}

Result<long> carCountOf(const Result<Rows>& rows) {
  if (!rows) return rows.status();
  if (rows->count() != 1 || rows->isNull(0, 0))
    return Status::failure("the registry keeps no count of its cars: it is damaged");
  return static_cast<long>(rows->number(0, 0));
}

}  // namespace registry::server
