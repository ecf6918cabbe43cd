#pragma once
// The verbs of carbook-tool, one per store operation, and what they share.
// Each verb returns the process's exit status and has written its output
// and messages; the verb table (verb_table.h) has checked its operand count
// and options before it runs.

#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "output.h"
#include "store/table.h"

namespace tool {

enum ExitStatus : int {
  kOk = 0,      // the operation succeeded (remove: also when nothing matched)
  kFailed = 1,  // the store returned false, or the file has no valid header
  kUsage = 2,   // the command line is wrong, or a value cannot be stored as given
};

// Prints a usage error and the hint to --help; returns kUsage.
int usageError(const std::string& message);
// Prints "FILE: reason"; returns kFailed.
int failure(const std::string& file, const std::string& reason);
// Writes everything to stdout, or says that it failed (a full disk, a closed
// pipe): kOk or kFailed.
int emit(const std::string& out);
int emit(Spool& out);

// The table in `file` when it holds one: it begins with "AB" and its header
// reads whole; otherwise the store's reason is printed. A folder is turned
// away before the store opens it.
std::optional<store::Table> openTable(const std::string& file);

// A UTF-8 text as Windows-1251, or a usage error naming what it was for and
// the character that stopped it.
bool toCp1251(const std::string& utf8, const std::string& what, std::string& out);

// The first field of that (UTF-8) name; a usage error when there is none,
// since the store would read such a name as "Empty" in every row.
const store::FieldDef* findField(const store::Table& table, const std::string& file,
                                 const std::string& nameUtf8);

// Plain decimal digits, at most `max`; no sign, no spaces.
bool parseDecimal(const std::string& s, long max, long& out);

struct Assignment {
  const store::FieldDef* field;
  std::string value;  // Windows-1251
};

// FIELD=VALUE operands: known fields, each once, never the key (the store
// hands it out and never rewrites it), values the fields can hold.
bool parseAssignments(const store::Table& table, const std::string& file,
                      const std::vector<std::string>& operands, std::vector<Assignment>& out);

// --where FIELD=VALUE: a known field and the value as Windows-1251. Matching
// is the store's: exact bytes, numbers by their decimal text.
bool parseWhere(const store::Table& table, const std::string& file, const Args& args, std::string& field,
                std::string& value);

// The verbs on one table file, in the files named after what they do:
// reading (info, dump, select), making (create, and create-registry, which
// makes a whole registry at a LOCATION) and changing (append, update,
// remove).
int runInfo(const Args& args);
int runDump(const Args& args);
int runSelect(const Args& args);
int runCreate(const Args& args);
int runCreateRegistry(const Args& args);
int runAppend(const Args& args);
int runUpdate(const Args& args);
int runRemove(const Args& args);

}  // namespace tool
