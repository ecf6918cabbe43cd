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
inline constexpr int kSchemaVersion = 2;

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

// How many cars the registry holds, as one row of one number.
extern const char kCarCountQuery[];

// Why the version kCheckSession read is not this program's; empty when it
// is, kUpgradable for one that upgradeSchema() brings to it.
std::string versionProblem(const Rows& version);
extern const char kUpgradable[];
// Brings a registry of version 1 to this program's version, in one
// transaction: only the schema's owner may. Refused with the reason and
// what to do, with nothing changed.
Status upgradeSchema(Connection& connection);

// Makes the schema in the session's database, in one transaction: refused,
// with nothing changed, where a schema "carbook" is there already.
Status createSchema(Connection& connection);

}  // namespace registry::server
