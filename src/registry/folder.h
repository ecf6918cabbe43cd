#pragma once
// A registry folder read whole, for work on the registry as one (the
// command-line companion's export and import): the four tables of a folder
// as typed records, in file order.

#include <string>
#include <vector>

#include "registry/records.h"

namespace registry {

struct Folder {
  std::vector<District> districts;
  std::vector<Station> stations;
  std::vector<Model> models;
  std::vector<Car> cars;
};

// What stopped a read of a folder.
struct FolderFault {
  enum class Kind {
    kNone,
    kUnreadable,    // the file could not be read: `reason` says why
    kNotThisTable,  // the file holds no table of the registry's layout, or more
                    // records than its 16-bit ids can name
  };
  Kind kind = Kind::kNone;
  std::string path;    // the table that stopped the read
  std::string reason;  // the store's reason, for unreadable
};

// Reads the tables of `dir`, each under its own shared lock for the time of
// its read. A missing table reads as empty, as the windows treat it. A file
// that is there but cannot be read now (another program holds it past the
// wait, a read error) or holds no table of the registry stops the read, so
// nothing passes for a whole registry that is not one.
bool readFolder(const std::string& dir, Folder& out, FolderFault& fault);

}  // namespace registry
