/*
 * Maps the PostgreSQL client library at run time and fills a table of pointers to its functions,
 * so the program starts without it. The first call of libpq() runs load(), which either resolves
 * every listed function or keeps the reason it could not. Later calls hand out that same outcome,
 * so a failed load is not tried again while the process runs.
 */
#include "registry/server_libpq.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace registry::server {

namespace {

#ifdef _WIN32
constexpr char kLibrary[] = "libpq.dll";
#else
constexpr char kLibrary[] = "libpq.so.5";
#endif

struct Loaded {
  Libpq functions;
  std::string problem;  // empty when every function was found
};

// The library's handle is kept for the life of the process.
Loaded load() {
  Loaded loaded;
  const std::string missing = std::string("the PostgreSQL client library ") + kLibrary;
#ifdef _WIN32
  // Beside the program first, where the installer and the zip put it.
  HMODULE library = LoadLibraryA(kLibrary);
  if (!library) {
    loaded.problem = missing + " could not be loaded (Windows error " + std::to_string(GetLastError()) +
                     "): it belongs beside carbook.exe";
    return loaded;
  }
  auto symbol = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); };
#else
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror() clears the message as it returns it, so it is read once and kept.
    const char* reason = dlerror();
    loaded.problem = missing + " could not be loaded: " + (reason ? reason : "no reason given") +
                     " (Debian's package libpq5 holds it)";
    return loaded;
  }
  auto symbol = [&](const char* name) { return dlsym(library, name); };
#endif
// Each expansion resolves one name and casts it to the type libpq-fe.h declares. After the first
// missing name the rest are skipped, so `problem` names that one: with PostgreSQL 13's library,
// PQenterPipelineMode.
#define CARBOOK_LIBPQ_RESOLVE(name)                                                                  \
  if (loaded.problem.empty()) {                                                                      \
    void* found = symbol(#name);                                                                     \
    if (found)                                                                                       \
      loaded.functions.name = reinterpret_cast<decltype(loaded.functions.name)>(found);              \
    else                                                                                             \
      loaded.problem = missing + " lacks " #name ": it is older than PostgreSQL 14's, which Carbook needs"; \
  }
  CARBOOK_LIBPQ_FUNCTIONS(CARBOOK_LIBPQ_RESOLVE)
#undef CARBOOK_LIBPQ_RESOLVE
  return loaded;
}

}  // namespace

const Libpq* libpq(std::string* why) {
  // A local static is initialised once even when threads arrive together, and the pointer returned
  // below stays good because it points into it.
  static const Loaded loaded = load();
  if (!loaded.problem.empty()) {
    if (why) *why = loaded.problem;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace registry::server
