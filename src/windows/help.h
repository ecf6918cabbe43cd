#pragma once

namespace ui {
class CDialog;
}

// The file the Help command opens, looked for in the working directory: the
// launchers start the program in a folder that has it.
constexpr const char* kHelpFile = "Help.chm";

// Opens the help file with the desktop's viewer; when the file or a viewer
// is missing, says so in a box owned by `owner` instead of doing nothing.
void showHelp(ui::CDialog& owner);
