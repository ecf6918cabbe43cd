#pragma once
// A libpq connection URI as it may be shown: with its password left out.
// The password of "postgresql://user:secret@host/db" or of a
// "?password=secret" parameter is never shown, logged or stored; libpq
// alone uses it, as it uses the password file and the service file.

#include <string>
#include <vector>

namespace registry::server {

// The URI without the password of its user part and without any password
// parameter: "postgresql://user@host/db".
std::string withoutPassword(const std::string& uri);

// The message with every password the URI holds replaced by "***", for a
// message of libpq's that may quote a part of the URI it could not read.
std::string scrubbed(const std::string& message, const std::string& uri);

}  // namespace registry::server
