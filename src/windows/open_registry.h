#pragma once
// The program's start on its registry: a folder, or a database server.

#include <string>

#include "registry/location.h"

namespace ui {
class CDialog;
}

// The registry the program works on when neither the command line nor the
// environment names one.
inline constexpr const char* kDefaultRegistry = registry::kDefaultLocation;

// Makes the registry at `location` the one the windows work on. When it
// cannot be opened (a server that cannot be reached, or that holds no
// registry of this program), a box owned by `owner` gives the reason, and
// the result is false. The box never shows the location, which may hold a
// password.
bool openRegistry(const std::string& location, ui::CDialog& owner);
