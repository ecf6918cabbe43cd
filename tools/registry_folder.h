#pragma once
// A registry folder as the companion's folder verbs (export, import) read
// it: the four tables of DIR as typed records, in file order, read through
// the registry.

#include <string>

#include "registry/folder.h"

namespace tool {

using RegistryFolder = registry::Folder;

// Reads the tables of `dir`. A missing table reads as empty, as the windows
// treat it; a file that is there but holds no valid table stops the read, so
// nothing is exported from, or imported into, a damaged registry. False with
// the reason on stderr.
bool readRegistryFolder(const std::string& dir, RegistryFolder& out);

// True, with the folder meant on stderr, when `dir` holds none of the four
// tables but has a folder `datas`: the folder Carbook runs in was named in
// place of its registry, and exporting it or importing into it would find
// or make an empty registry beside the real one.
bool namesTheFolderAboveDatas(const std::string& dir);

}  // namespace tool
