#pragma once
// The command line of carbook-tool: a verb, its operands and a few options,
// in any order. Nothing here knows about tables.

#include <optional>
#include <string>
#include <vector>

namespace tool {

struct Args {
  std::vector<std::string> operands;  // the verb first, then its operands
  std::optional<std::string> format;  // --format
  std::optional<std::string> where;   // --where, FIELD=VALUE
  std::optional<std::string> output;  // -o or --output, FILE
  bool containing = false;            // --containing
  bool bom = false;                   // --bom
  bool help = false;                  // --help or -h
};

// Options may come before, between or after the operands, as `--opt VALUE`
// or `--opt=VALUE`; `--` ends them, so an operand may begin with a dash.
// False with `error` set for an unknown, repeated or incomplete option.
bool parseArgs(const std::vector<std::string>& argv, Args& out, std::string& error);

// "FIELD=VALUE" split at the first '='; false without one.
bool splitAssignment(const std::string& arg, std::string& field, std::string& value);

}  // namespace tool
