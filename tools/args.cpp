/*
 * Sorts a raw argument list into an Args in one pass from left to right, and splits a FIELD=VALUE
 * text. parseArgs tells by its spelling what an argument is; for an option with a value it lends
 * its loop index to takeValue, which may move it on by one. The first fault ends the pass, and
 * what was stored before it stays in the Args.
 */
#include "args.h"

namespace tool {
namespace {

// Takes the option's value from `--opt=VALUE` or from the next argument.
bool takeValue(const std::vector<std::string>& argv, std::size_t& i, const std::string& name,
               std::optional<std::string>& slot, std::string& error) {
  const std::string& arg = argv[i];
  std::string value;
  // In `--format=x` the character at index 8, just past the name, is '=' and the value is `x`;
  // `--format=` gives an empty value, which still counts as given.
  if (arg.size() > name.size() && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
  } else if (i + 1 < argv.size()) {
    // Advances the caller's index, so the loop does not meet the value again as an argument; a
    // value may begin with a dash.
    value = argv[++i];
  } else {
    error = name + " needs a value";
    return false;
  }
  // -o and --output share one slot, so giving both is refused as well.
  if (slot) {
    error = name + " given twice";
    return false;
  }
  slot = value;
  return true;
}

bool isOption(const std::string& arg, const std::string& name) {
  return arg == name ||
         (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
}

}  // namespace

bool parseArgs(const std::vector<std::string>& argv, Args& out, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // An empty argument and a lone "-" are operands.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      out.operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--containing") {
      out.containing = true;
    } else if (arg == "--bom") {
      out.bom = true;
    } else if (arg == "-o") {
      // Compared whole, so `-o=x` ends up as an unknown option.
      if (!takeValue(argv, i, "-o", out.output, error)) return false;
    } else if (isOption(arg, "--output")) {
      if (!takeValue(argv, i, "--output", out.output, error)) return false;
    } else if (isOption(arg, "--format")) {
      if (!takeValue(argv, i, "--format", out.format, error)) return false;
    } else if (isOption(arg, "--where")) {
      if (!takeValue(argv, i, "--where", out.where, error)) return false;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

bool splitAssignment(const std::string& arg, std::string& field, std::string& value) {
  const auto eq = arg.find('=');
  if (eq == std::string::npos) return false;
  // "a=b=c" gives "a" and "b=c"; "=x" gives an empty field.
  field = arg.substr(0, eq);
  value = arg.substr(eq + 1);
  return true;
}

}  // namespace tool
