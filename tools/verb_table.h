#pragma once
// The verbs of carbook-tool, each declared once: its name, its operands and
// options as the help and the man page show them, how many operands it
// takes, and its help. --help, the usage errors and the refusal of options
// a verb does not take all come from these declarations.

#include <cstddef>
#include <string>
#include <vector>

#include "args.h"

namespace tool {

struct Verb {
  const char* name;
  // What follows the name in the synopsis: the operands, and the options the
  // verb takes, written as `--opt` or `[--opt ...]`. A verb takes exactly the
  // options its synopsis names.
  const char* synopsis;
  std::size_t minOperands;  // operands after the verb's name
  std::size_t maxOperands;
  const char* summary;  // one line of help
  const char* details;  // more lines of help, each ending in '\n'; may be empty
  int (*run)(const Args& args);
};

const std::vector<Verb>& verbs();

// Whether the verb's synopsis names the option ("--format", "-o").
bool takesOption(const Verb& verb, const std::string& option);

// The whole of --help.
std::string helpText();

// Runs the verb `args` names, once its operands and options fit its
// declaration; prints the usage error and returns its status otherwise.
int runVerb(const Args& args);

}  // namespace tool
