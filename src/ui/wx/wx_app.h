#pragma once
// The program's start on wxWidgets. No wxWidgets header here: the
// executable's main() stays free of the toolkit.

#include <functional>

namespace ui::wx {

// Starts the toolkit, installs the wx backend, runs `initInstance` (which
// runs the main window modally) and returns the process's exit status: 0
// once it returns; 1, after one line on stderr, when there is no display.
int runApplication(int argc, char** argv, std::function<void()> initInstance);

}  // namespace ui::wx
