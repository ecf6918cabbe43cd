// carbook-tool: the command-line companion of Carbook, one verb per
// operation of the table store. Texts are UTF-8 here and Windows-1251 in
// the files.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "args.h"
#include "check.h"
#include "demo.h"
#include "export.h"
#include "import.h"
#include "verbs.h"

namespace {

constexpr const char* kHelp =
    "carbook-tool: read and change Carbook's table files (.bas)\n"
    "\n"
    "usage:\n"
    "  carbook-tool info FILE                      header and counts\n"
    "  carbook-tool dump FILE [--format csv|tsv|json]\n"
    "  carbook-tool select FILE FIELD VALUE [--containing] [--format csv|tsv|json]\n"
    "  carbook-tool create FILE NAME:WIDTH[:key] ...\n"
    "  carbook-tool create-registry DIR            the four empty tables of the registry in DIR\n"
    "  carbook-tool append FILE FIELD=VALUE ...\n"
    "  carbook-tool update FILE --where FIELD=VALUE FIELD=VALUE ...\n"
    "  carbook-tool remove FILE --where FIELD=VALUE\n"
    "  carbook-tool check DIR                      the four tables of DIR, one line per fault\n"
    "  carbook-tool export DIR [--format csv|json] [--bom] [-o FILE]\n"
    "  carbook-tool import DIR FILE                adds the cars of a csv file, all or none\n"
    "  carbook-tool demo DIR                       a sample registry in a new DIR/datas\n"
    "  carbook-tool --help\n"
    "\n"
    "Texts are UTF-8 on the command line and in the output, Windows-1251 in the\n"
    "files; a value Windows-1251 cannot hold is refused and nothing is written.\n"
    "A field of width 2 holds a number from 0 to 65535; any other width holds\n"
    "text of at most that many bytes.\n"
    "\n"
    "  dump, select  rows in file order; csv (the default, RFC 4180, header row),\n"
    "                tsv (header row; \\t \\n \\r \\\\ inside values) or json.\n"
    "  select        FIELD equal to VALUE, byte for byte and case-sensitive;\n"
    "                with --containing, VALUE anywhere in FIELD.\n"
    "  create        a new table with these fields, emptying FILE if it exists;\n"
    "                the key is the field marked :key (else the first).\n"
    "  create-registry  districts.bas, models.bas, stations.bas and cars.bas in\n"
    "                the existing folder DIR; refuses if any of them exists.\n"
    "  append        one record; the store hands out the key. A field not given\n"
    "                is written as the store does: the text Empty, or 0.\n"
    "  update        the first record where FIELD equals VALUE; fields not given\n"
    "                keep their values, the key is never rewritten.\n"
    "  remove        every record where FIELD equals VALUE (none is no error).\n"
    "  check         reads districts.bas, models.bas, stations.bas and cars.bas in\n"
    "                DIR and reports each fault on a line of its own: a missing\n"
    "                table or header, another layout, a partial record, more than\n"
    "                65536 records, an id held twice or not below the counter, a\n"
    "                reference to no record, a car whose district is not its\n"
    "                station's, two cars with one number, a byte that is not\n"
    "                Windows-1251. It changes nothing.\n"
    "  export        every car of the registry in DIR, in file order: number,\n"
    "                owner, model, station, district (names; empty where the id\n"
    "                names no record), id, cid, did. csv (RFC 4180, header row,\n"
    "                a cell beginning with = + - @ tab or CR gets a leading ') or\n"
    "                json; --bom starts the csv with a UTF-8 byte order mark;\n"
    "                -o FILE writes FILE whole or not at all.\n"
    "  import        adds the cars of FILE, a csv with a header row naming the\n"
    "                columns number, owner, model, station, district (any order,\n"
    "                comma or semicolon, UTF-8 with or without BOM). Models,\n"
    "                districts and stations of that district not in the registry\n"
    "                yet are added first, by exact name. The whole file is checked\n"
    "                first; every problem is listed as FILE:LINE, and then nothing\n"
    "                is written.\n"
    "  demo          makes DIR/datas with 8 districts, 40 stations, 25 models and\n"
    "                2,000 cars, the same bytes every time; refuses a folder that\n"
    "                already has tables.\n"
    "\n"
    "Options may also be written --format=json, --where=FIELD=VALUE; -- ends the\n"
    "options.\n"
    "\n"
    "exit status: 0 done; 1 the store refused or failed, or FILE has no valid\n"
    "header (the reason on stderr), or check found a fault; 2 a usage error or a\n"
    "value that cannot be stored as given.\n";

#ifdef _WIN32
// UTF-8 of one wide argument; a lone surrogate becomes U+FFFD, which no
// table can hold, so it is refused rather than written.
std::string utf8(const wchar_t* wide) {
  std::string out;
  for (; *wide != 0; ++wide) {
    char32_t c = static_cast<char16_t>(*wide);
    if (c >= 0xD800 && c <= 0xDBFF && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(*++wide) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
#endif

int run(const std::vector<std::string>& arguments) {
  tool::Args args;
  std::string error;
  if (!tool::parseArgs(arguments, args, error)) return tool::usageError(error);
  if (args.help) {
    std::cout << kHelp;
    return tool::kOk;
  }
  if (args.operands.empty()) {
    std::cerr << kHelp;
    return tool::kUsage;
  }
  struct Verb {
    const char* name;
    int (*run)(const tool::Args&);
  };
  static const Verb kVerbs[] = {
      {"info", tool::runInfo},
      {"dump", tool::runDump},
      {"select", tool::runSelect},
      {"create", tool::runCreate},
      {"create-registry", tool::runCreateRegistry},
      {"append", tool::runAppend},
      {"update", tool::runUpdate},
      {"remove", tool::runRemove},
      {"check", tool::runCheck},
      {"export", tool::runExport},
      {"import", tool::runImport},
      {"demo", tool::runDemo},
  };
  // Only export writes a file of its own or a byte order mark.
  if ((args.bom || args.output) && args.operands[0] != "export")
    return tool::usageError(args.operands[0] + " takes no --bom or -o");
  for (const Verb& v : kVerbs) {
    if (args.operands[0] == v.name) return v.run(args);
  }
  return tool::usageError("unknown verb \"" + args.operands[0] + "\"");
}

}  // namespace

#ifdef _WIN32
// Windows hands a program its narrow arguments in the ANSI code page, which
// turns Cyrillic into question marks under a Western one; the wide arguments
// are whole, and the tool reads them as UTF-8 like everywhere else.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(utf8(argv[i]));
  return run(arguments);
}
#else
int main(int argc, char** argv) {
  // Past a file-size limit a write then fails with EFBIG, and the verb says
  // so, instead of the process being killed halfway.
  std::signal(SIGXFSZ, SIG_IGN);
  return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
