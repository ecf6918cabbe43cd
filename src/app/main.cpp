#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/registry_app.h"
#include "ui/wx/wx_app.h"

namespace {

constexpr char kUsage[] = "Usage: carbook [--help | --version]\n";

constexpr char kHelp[] =
    "Carbook keeps a registry of cars by city district and parking station.\n"
    "It works on the tables in the folder datas of the current directory.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

// The window takes no arguments; --help and --version answer without a
// display.
int main(int argc, char** argv) {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails (EFBIG) and is reported
#endif
  if (argc > 1) {
    bool help = std::strcmp(argv[1], "--help") == 0;
    bool known = help || std::strcmp(argv[1], "--version") == 0;
    if (!known || argc > 2) {
      std::fprintf(stderr, "carbook: unknown argument '%s'\n%s", known ? argv[2] : argv[1], kUsage);
      return 2;
    }
    if (help) {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
    } else {
      std::puts("carbook 1.0");
    }
    return 0;
  }
  // The one application object lives for the toolkit's whole run.
  CRegistryApp app;
  return ui::wx::runApplication(argc, argv, [&app] { app.InitInstance(); });
}
