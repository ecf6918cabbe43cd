#pragma once
// The verbs of carbook-tool, one per store operation. Each returns the
// process's exit status and has written its output and messages.

#include "args.h"

namespace tool {

enum ExitStatus : int {
  kOk = 0,      // the operation succeeded (remove: also when nothing matched)
  kFailed = 1,  // the store returned false, or the file has no valid header
  kUsage = 2,   // the command line is wrong, or a value cannot be stored as given
};

// Prints a usage error and the hint to --help; returns kUsage.
int usageError(const std::string& message);

int runInfo(const Args& args);
int runDump(const Args& args);
int runSelect(const Args& args);
int runCreate(const Args& args);
int runCreateRegistry(const Args& args);
int runAppend(const Args& args);
int runUpdate(const Args& args);
int runRemove(const Args& args);

}  // namespace tool
