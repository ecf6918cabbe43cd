/*
 * Declares the command line of the tool as one table and drives both the help and the dispatch
 * from it. runVerb finds the row named by the first operand, refuses options that the row's
 * synopsis does not mention, checks the operand count and then calls the row's function, whose
 * result it returns. helpText prints the same rows. A synopsis is therefore both help text and the
 * rule for accepting options, so rewording one can change what its verb accepts.
 */
#include "verb_table.h"

#include <limits>
#include <sstream>

#include "check.h"
#include "copy.h"
#include "demo.h"
#include "export.h"
#include "import.h"
#include "store/layout.h"
#include "verbs.h"

namespace tool {
namespace {

// An upper limit that no operand count can exceed, for the verbs that take a list of assignments.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// Ends with the usage heading because helpText puts the synopsis lines directly after it.
constexpr const char* kIntroduction =
    "carbook-tool: read and change Carbook's table files (.bas) and registries\n"
    "\n"
    "usage:\n";

// The blank lines at both ends set this text apart from the synopses before it and the summaries
// after it.
constexpr const char* kGeneral =
    "\n"
    "Texts are UTF-8 on the command line and in the output, Windows-1251 in the\n"
    "files; a value Windows-1251 cannot hold is refused and nothing is written.\n"
    "A field of width 2 holds a number from 0 to 65535; any other width holds\n"
    "text of at most that many bytes.\n"
    "\n"
    "LOCATION is a registry: the folder that holds its four tables, or a\n"
    "PostgreSQL connection URI (postgresql://... or postgres://...), which\n"
    "libpq completes from pg_service.conf, .pgpass and the PG* variables; the\n"
    "tool never asks for a password, nor shows one.\n"
    "\n";

// The statuses described here are the ExitStatus values in verbs.h; the two have to change
// together.
constexpr const char* kClosing =
    "\n"
    "Options may also be written --format=json, --where=FIELD=VALUE; -- ends the\n"
    "options.\n"
    "\n"
    "exit status: 0 done; 1 the store or the registry refused or failed, or FILE\n"
    "has no valid header (the reason on stderr), or check found a fault; 2 a\n"
    "usage error or a value that cannot be stored as given.\n";

// The options a command line can carry, by the name a synopsis gives them.
struct GivenOption {
  // Spelled as in the synopses, dashes included, because takesOption compares whole words.
  const char* name;
  bool given;
};

}  // namespace

// The table is built on the first call and stays in place until the program ends, so the row
// pointer runVerb keeps remains valid.
const std::vector<Verb>& verbs() {
  // Values are matched to the members of Verb by position, and the order of the rows is their
  // order in the help. The counts leave out the verb's name and its options: update needs at least
  // 2, FILE and one assignment, because --where and its value arrive apart from the operands. The
  // maximum of create is one FILE plus kMaxFields fields.
  static const std::vector<Verb> kVerbs = {
      {"info", "FILE", 1, 1, "the header and the counts of FILE", "", runInfo},
      {"dump", "FILE [--format csv|tsv|json]", 1, 1, "every record of FILE, in file order",
       "As csv (the default, RFC 4180, header row), tsv (header\n"
       "row; \\t \\n \\r \\\\ inside values) or json.\n",
       runDump},
      {"select", "FILE FIELD VALUE [--containing] [--format csv|tsv|json]", 3, 3,
       "the records of FILE whose FIELD equals VALUE",
       "Byte for byte and case-sensitive; with --containing, VALUE\n"
       "anywhere in FIELD. In file order, in the formats of dump.\n",
       runSelect},
      {"create", "FILE NAME:WIDTH[:key] ...", 2, store::layout::kMaxFields + 1,
       "a new table with these fields, emptying FILE if it exists",
       "The key is the field marked :key (else the first).\n", runCreate},
      {"create-registry", "LOCATION", 1, 1, "a new empty registry at LOCATION",
       "In a folder: districts.bas, models.bas, stations.bas and\n"
       "cars.bas in the existing folder, refused if any of them\n"
       "exists. On a server: the registry's tables in the database,\n"
       "refused if it has them.\n",
       runCreateRegistry},
      {"append", "FILE FIELD=VALUE ...", 2, kAny, "one record; the store hands out the key",
       "A field not given is written as the store does: the text\n"
       "Empty, or 0.\n",
       runAppend},
      {"update", "FILE --where FIELD=VALUE FIELD=VALUE ...", 2, kAny,
       "the first record where FIELD equals VALUE",
       "The fields not given keep their values; the key is never\n"
       "rewritten.\n",
       runUpdate},
      {"remove", "FILE --where FIELD=VALUE", 1, 1, "every record where FIELD equals VALUE (none is no error)",
       "", runRemove},
      {"check", "LOCATION", 1, 1, "the registry at LOCATION, one line per fault",
       "Reads the four tables and reports each fault on a line of\n"
       "its own: an id held twice or not below the counter, a\n"
       "reference to no record, a car whose district is not its\n"
       "station's, two cars with one number, a byte that is not\n"
       "Windows-1251; in a folder also a missing table or header,\n"
       "another layout, a partial record, more than 65536 records.\n"
       "It changes nothing.\n",
       runCheck},
      {"export", "LOCATION [--format csv|json] [--bom] [-o FILE]", 1, 1,
       "every car of the registry at LOCATION",
       "In file order: number, owner, model, station, district\n"
       "(names; empty where the id names no record), id, cid, did.\n"
       "csv (RFC 4180, header row, a cell beginning with = + - @ tab\n"
       "or CR gets a leading ') or json; --bom starts the csv with a\n"
       "UTF-8 byte order mark; -o FILE writes FILE whole or not at\n"
       "all (a FIFO or a device directly), never one of the\n"
       "registry's own files.\n",
       runExport},
      {"import", "LOCATION FILE", 2, 2, "adds the cars of a csv file, all or none",
       "FILE has a header row naming the columns number, owner,\n"
       "model, station, district (any order, comma or semicolon,\n"
       "UTF-8 with or without BOM). Models, districts and stations\n"
       "of that district not in the registry yet are added first, by\n"
       "exact name. The whole file is checked first; every problem\n"
       "is listed as FILE:LINE, and then nothing is written. A cell\n"
       "or line longer than any car's, or more cars than the table\n"
       "has room for, stops the reading at its line.\n",
       runImport},
      {"demo", "LOCATION", 1, 1, "a sample registry at LOCATION",
       "8 districts, 40 stations, 25 models and 2,000 cars, the same\n"
       "bytes every time. A folder gets it in its new folder datas,\n"
       "refused when that has tables; a server, in its registry,\n"
       "refused when that holds a record.\n",
       runDemo},
      {"copy", "SRC DST", 2, 2, "the whole registry at SRC into the empty registry at DST",
       "SRC and DST are LOCATIONs. Every record keeps its id and its\n"
       "place, each table its counter: folder to folder, and folder\n"
       "to server and back, gives the same files byte for byte.\n"
       "Refused when DST holds a record, or check finds a fault in\n"
       "SRC (the faults are listed).\n",
       runCopy},
  };
  return kVerbs;
}

// Splits the synopsis at white space, strips one bracket from either end of a word and compares
// what is left. "[--format csv|json]" yields "--format" and "csv|json", and "[--bom]" yields
// "--bom". Brackets must therefore touch the words they enclose.
bool takesOption(const Verb& verb, const std::string& option) {
  std::istringstream words(verb.synopsis);
  std::string word;
  while (words >> word) {
    if (!word.empty() && word.front() == '[') word.erase(0, 1);
    // Tested again because the line above may have emptied the word, and back() needs at least one
    // character.
    if (!word.empty() && word.back() == ']') word.pop_back();
    if (word == option) return true;
  }
  return false;
}

std::string helpText() {
  std::string out = kIntroduction;
  for (const Verb& v : verbs()) out += std::string("  carbook-tool ") + v.name + " " + v.synopsis + "\n";
  out += "  carbook-tool --help\n";
  out += kGeneral;
  constexpr std::size_t kColumn = 16;  // where the help of each verb starts
  const std::string indent(kColumn, ' ');
  for (const Verb& v : verbs()) {
    std::string head = std::string("  ") + v.name;
    // Pads to column 16 when that leaves at least two spaces. "  info" has 6 characters and gets
    // 10 spaces; "  create-registry" has 17 and gets just two, so its summary starts further
    // right. The test also keeps the unsigned subtraction from wrapping.
    head += head.size() + 2 <= kColumn ? std::string(kColumn - head.size(), ' ') : "  ";
    // The full stop is added here, so the summaries in the table are written without one.
    out += head + v.summary + ".\n";
    // Each line of the details gets its indent here, so the table holds them unindented. Empty
    // details give no line.
    std::istringstream lines(v.details);
    for (std::string line; std::getline(lines, line);) out += indent + line + "\n";
  }
  return out + kClosing;
}

// Expects at least one operand, the verb's name: element 0 is read directly, and the count below
// subtracts one from an unsigned size.
int runVerb(const Args& args) {
  const Verb* verb = nullptr;
  for (const Verb& v : verbs())
    if (args.operands[0] == v.name) verb = &v;
  if (!verb) return usageError("unknown verb \"" + args.operands[0] + "\"");
  // An option is refused only if it is listed here. A new one needs an entry as well as a place in
  // the synopsis of each verb that takes it.
  const GivenOption options[] = {{"--format", args.format.has_value()},
                                 {"--containing", args.containing},
                                 {"--where", args.where.has_value()},
                                 {"--bom", args.bom},
                                 {"-o", args.output.has_value()}};
  // Options come before the operand count, so a misplaced option is named in the message instead
  // of being answered with the general usage line.
  for (const GivenOption& o : options)
    if (o.given && !takesOption(*verb, o.name))
      return usageError(verb->name + std::string(" takes no ") + o.name);
  // The verb's name is not counted: "select FILE FIELD VALUE" has four operands and gives 3.
  const std::size_t operands = args.operands.size() - 1;
  if (operands < verb->minOperands || operands > verb->maxOperands)
    return usageError(std::string("usage: carbook-tool ") + verb->name + " " + verb->synopsis);
  // The verb gets the operands unchanged, its own name still at index 0, so its first real operand
  // is operands[1].
  return verb->run(args);
}

}  // namespace tool
