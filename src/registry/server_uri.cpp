#include "registry/server_uri.h"

#include <cstddef>

namespace registry::server {

namespace {

// The parts of a URI that may hold a password, read as libpq reads them:
// the user part runs from "://" to an "@" met before any "/", and each
// parameter after "?" is KEY=VALUE, separated by "&".
struct Parts {
  std::string head;      // "postgresql://"
  std::string user;      // before ":" in the user part
  std::string password;  // after it, raw; empty when none
  bool hasUser = false;
  std::string rest;  // host, port and path, up to "?"
  std::vector<std::string> params;
  bool hasQuery = false;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Parts split(const std::string& uri) {
  Parts parts;
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) {
    parts.rest = uri;
    return parts;
  }
  parts.head = uri.substr(0, scheme + 3);
  std::size_t at = scheme + 3;
  const std::size_t end = uri.find_first_of("@/", at);
  if (end != std::string::npos && uri[end] == '@') {
    const std::string user = uri.substr(at, end - at);
    const std::size_t colon = user.find(':');
    parts.hasUser = true;
    parts.user = user.substr(0, colon);
    if (colon != std::string::npos) parts.password = user.substr(colon + 1);
    at = end + 1;
  }
  const std::size_t query = uri.find('?', at);
  parts.rest = uri.substr(at, query == std::string::npos ? std::string::npos : query - at);
  if (query == std::string::npos) return parts;
  parts.hasQuery = true;
  for (std::size_t from = query + 1;;) {
    const std::size_t amp = uri.find('&', from);
    parts.params.push_back(uri.substr(from, amp == std::string::npos ? std::string::npos : amp - from));
    if (amp == std::string::npos) break;
    from = amp + 1;
  }
  return parts;
}

bool isPasswordParam(const std::string& param) {
  return percentDecoded(param.substr(0, param.find('='))) == "password";
}

std::string valueOf(const std::string& param) {
  const std::size_t eq = param.find('=');
  return eq == std::string::npos ? std::string() : param.substr(eq + 1);
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

std::string withoutPassword(const std::string& uri) {
  const Parts parts = split(uri);
  std::string out = parts.head;
  if (parts.hasUser && !parts.user.empty()) out += parts.user + "@";
  out += parts.rest;
  std::string query;
  for (const std::string& param : parts.params)
    if (!isPasswordParam(param)) query += (query.empty() ? "" : "&") + param;
  if (!query.empty()) out += "?" + query;
  return out;
}

std::string scrubbed(const std::string& message, const std::string& uri) {
  const Parts parts = split(uri);
  std::vector<std::string> secrets{parts.password};
  for (const std::string& param : parts.params)
    if (isPasswordParam(param)) secrets.push_back(valueOf(param));
  std::string out = message;
  for (const std::string& secret : secrets) {
    replaceAll(out, secret, "***");
    replaceAll(out, percentDecoded(secret), "***");
  }
  return out;
}

}  // namespace registry::server
