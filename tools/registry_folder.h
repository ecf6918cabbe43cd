#pragma once
// What the registry verbs look at in a folder they are named, before they
// open it as a registry.

#include <string>

namespace tool {

// True, with "carbook-tool: DIR: no such folder" and `after` on stderr,
// when `dir` is no folder.
bool noSuchFolder(const std::string& dir, const std::string& after = "");

// True, with the folder meant on stderr, when `dir` holds none of the four
// tables but has a folder `datas`: the folder Carbook runs in was named in
// place of its registry, and exporting it, importing into it or copying to
// or from it would find or make an empty registry beside the real one.
bool namesTheFolderAboveDatas(const std::string& dir);

}  // namespace tool
