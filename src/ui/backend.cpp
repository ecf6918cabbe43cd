/*
 * Keeps the installed backend and the help handler in process-wide pointers, and derives the
 * application name from the running executable's path. A backend must be installed before
 * backend() is called, or the program aborts.
 */
#include "ui/backend.h"

#include <cstdio>
#include <cstdlib>

#include "text/cp1251.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

namespace ui {
namespace {

Backend* installed = nullptr;
HelpHandler help = nullptr;

std::string executablePath() {
#ifdef _WIN32
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A count that fills the buffer means the path was cut short; like a failure, it gives an empty
  // path.
  if (n == 0 || n >= MAX_PATH) return {};
  // The first call only measures; n leaves out the terminator, so the byte count does too.
  int bytes = WideCharToMultiByte(1251, 0, path, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(1251, 0, path, static_cast<int>(n), out.data(), bytes, nullptr, nullptr);
  return out;
#else
  char path[PATH_MAX];
  // readlink writes no terminator, so the string is built from the count.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0) return {};
  std::string utf8(path, static_cast<size_t>(n));
  std::string out;
  // A name Windows-1251 cannot hold is shown as it is rather than not at all.
  return text::fromUtf8(utf8, out) ? out : utf8;
#endif
}

// Cuts at the last dot of the file name: "/opt/car.v2.exe" gives "car.v2", while ".car" stays
// whole because its only dot comes first.
std::string stem(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

Backend& backend() {
  if (installed == nullptr) {
    std::fputs("carbook: no user-interface backend installed\n", stderr);
    std::abort();
  }
  return *installed;
}

Backend* setBackend(Backend* b) {
  Backend* previous = installed;
  installed = b;
  return previous;
}

std::string appName() {
  // Worked out on the first call, then kept.
  static const std::string name = stem(executablePath());
  return name;
}

void setHelpHandler(HelpHandler handler) {
  help = handler;
}

HelpHandler helpHandler() {
  return help;
}

}  // namespace ui
