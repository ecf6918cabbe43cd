#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/registry_app.h"
#include "ui/wx/wx_app.h"
#include "windows/open_registry.h"

namespace {

constexpr char kUsage[] = "Usage: carbook [--registry LOCATION] [--help | --version]\n";

constexpr char kHelp[] =
    "Carbook keeps a registry of cars by city district and parking station.\n"
    "LOCATION is the folder that holds the registry's four tables, or a\n"
    "PostgreSQL connection URI (postgresql://... or postgres://...). Without\n"
    "--registry the program works on the registry that CARBOOK_REGISTRY\n"
    "names, and without that on the folder datas of the current directory.\n"
    "\n"
    "  --registry LOCATION  work on the registry at LOCATION\n"
    "  --help               show this text and exit\n"
    "  --version            show the version and exit\n";

int usageError(const std::string& problem) {
  std::fprintf(stderr, "carbook: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

// --help and --version answer without a display. The option names the
// registry before the environment does.
int main(int argc, char** argv) {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails (EFBIG) and is reported
#endif
  bool help = false, version = false, named = false;
  std::string location = kDefaultRegistry;
  if (const char* fromEnvironment = std::getenv("CARBOOK_REGISTRY"); fromEnvironment && *fromEnvironment)
    location = fromEnvironment;
  for (int i = 1; i < argc; ++i) {
    const bool answered = help || version;
    if (std::strcmp(argv[i], "--help") == 0 && !answered) {
      help = true;
    } else if (std::strcmp(argv[i], "--version") == 0 && !answered) {
      version = true;
    } else if (std::strcmp(argv[i], "--registry") == 0 && !named) {
      if (i + 1 == argc || *argv[i + 1] == '\0') return usageError("--registry needs a location");
      location = argv[++i];
      named = true;
    } else {
      return usageError(std::string("unknown argument '") + argv[i] + "'");
    }
  }
  if (help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (version) {
    std::puts("carbook 1.0");
    return 0;
  }
  // The one application object lives for the toolkit's whole run; the
  // toolkit is given no argument of the program's.
  CRegistryApp app(location);
  const int ran = ui::wx::runApplication(1, argv, [&app] { app.InitInstance(); });
  return ran != 0 ? ran : app.exitStatus();
}
