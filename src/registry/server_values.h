#pragma once
// Values as statements take them: texts as the folder's fields hold them,
// numbers checked as the folder's store checks them, and lists as array
// parameters. No value is ever part of a statement's text.

#include <string>
#include <vector>

#include "registry/records.h"
#include "registry/server_connection.h"
#include "registry/status.h"

namespace registry::server {

// Every text field of the registry's tables is this wide (schema.cpp).
inline constexpr std::size_t kTextWidth = 50;

// The text a field holds once written: up to its first zero byte, cut to
// kTextWidth bytes.
std::string stored(const std::string& value);
// A value to find records by: NULL, which matches none, when no field can
// hold it (a zero byte in it, or longer than kTextWidth).
Param matching(const std::string& value);
// The text a search looks for: up to its first zero byte.
std::string searched(const std::string& text);

// Done when `value` fits a number field (0 to 65535); else the store's
// reason, naming the field.
Status checkNumber(int value, const char* fieldName);

std::string number(int value);
// Array parameters ("{"a","b"}", "{1,2}"), each text stored().
std::string textArray(const std::vector<std::string>& values);
std::string numberArray(const std::vector<int>& values);
// The numbers of an integer array's text ("{0,1,2}").
std::vector<int> numbersOf(const std::string& array);

// Records from the rows of a query of their fields in their tables' order:
// id, district; id, model; id, station, sid; id, model, number, owner,
// cid, did.
District districtAt(const Rows& rows, int i);
Model modelAt(const Rows& rows, int i);
Station stationAt(const Rows& rows, int i);
Car carAt(const Rows& rows, int i);
// The count of the cars that kCarCountQuery gave; a failure when the read
// failed or the registry keeps no count.
Result<long> carCountOf(const Result<Rows>& rows);

}  // namespace registry::server
