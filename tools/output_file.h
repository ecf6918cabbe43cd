#pragma once
// The file that `export -o FILE` writes, made as safely as the store makes
// its tables.

#include <string>

namespace tool {

// Writes `text` to `file` and returns the exit status, with the reason on
// stderr when it fails. A regular file (or a new name) is replaced whole or
// not at all: the text goes to a temporary file of a name no one else can
// have chosen, created exclusively and owner-only, synced, given a new
// file's permissions and renamed over `file`; a link or file planted where
// the temporary file would go is never written through. An existing FIFO,
// terminal or other character device is written directly and left as it
// is. A folder or another kind of file is refused.
int writeOutputFile(const std::string& file, const std::string& text);

// Whether `file` names one of the tables of the registry in `dir`, or the
// lock or journal the store keeps beside one, by whatever path or link.
bool isRegistryFile(const std::string& file, const std::string& dir);

}  // namespace tool
