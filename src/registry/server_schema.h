#pragma once
// The registry's schema on a server: the four tables in file order (the
// identity `pos`) with the folder's ids and widths, the counters of the
// folder's headers, the schema's version, and the functions that make each
// write in one statement. Everything lives in the schema "carbook".

#include <string>

#include "registry/status.h"

namespace registry::server {

class Connection;
class Rows;

// The version this program reads and writes; a database of another is
// refused.
inline constexpr int kSchemaVersion = 1;

// The channel on which every committed change of the registry's tables is
// notified (LISTEN/NOTIFY), with the writer's server process as its sender.
extern const char kChangesChannel[];

// What a session runs first, with the lock wait (ms) as its parameter: the
// schema's version, for a session on a registry; nothing, for one on a
// database that is still to get one.
extern const char kCheckSession[];
extern const char kStartSession[];
// Why a database without the schema is refused, and how a database is made.
extern const char kNoRegistry[];
extern const char kMakeDatabase[];

// Why the version kCheckSession read is not this program's; empty when it is.
std::string versionProblem(const Rows& version);

// Makes the schema in the session's database, in one transaction: refused,
// with nothing changed, where a schema "carbook" is there already.
Status createSchema(Connection& connection);

}  // namespace registry::server
