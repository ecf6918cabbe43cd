#pragma once
// What a platform gives the framework: modal runs, message boxes, timers and
// the desktop's opener. One backend is installed at a time: the wx one in the
// program, the headless one in tests.

#include <string>

#include "ui/types.h"

namespace ui {

class CDialog;
class Control;

// What became of a request to open a document.
enum class OpenResult {
  kOpened,    // handed to the viewer the desktop chose
  kNoFile,    // there is no such file
  kNoViewer,  // the desktop has no application for the document's type
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the dialog, calls dialog.initialize() (OnInitDialog and the first
  // focus), runs until EndDialog and returns its result. Nests.
  virtual int runModal(CDialog& dialog) = 0;
  // Modal box owned by `owner`, no icon; returns kIdOk, kIdYes or kIdNo.
  virtual int messageBox(CDialog& owner, const std::string& text, const std::string& caption,
                         Buttons buttons) = 0;
  // Asks the desktop to open a document with its default application. The
  // viewer is started as a program with the path as one argument, never
  // through a shell, so no character of the path can run a command.
  virtual OpenResult openDocument(const std::string& path) = 0;
  virtual bool hasSystemMenu() const = 0;
  // A control made by the program after the dialog was built (a list view
  // created in OnInitDialog).
  virtual void controlAdded(CDialog& dialog, Control& control) = 0;
  // The keyboard focus moved to `control` by the program.
  virtual void focusChanged(CDialog& dialog, Control& control) = 0;
  // EndDialog was called: leave the modal run once the handler returns.
  virtual void dialogEnded(CDialog& dialog) = 0;
  // The dialog set timer `id` (CDialog::timers()), or set it again: its
  // period starts now, or when the dialog's run starts if it has not.
  // Each period's end calls dialog.timerDue(id).
  virtual void timerSet(CDialog& dialog, int id) = 0;
  virtual void timerKilled(CDialog& dialog, int id) = 0;
};

Backend& backend();
// Installs a backend (not owned); nullptr uninstalls. Returns the one it
// replaces.
Backend* setBackend(Backend* backend);

// The application's name: the executable's file name without extension,
// in Windows-1251 like every program text. The caption of every message box
// that names none.
std::string appName();

// The application's help: what F1 opens in every dialog. Without a handler
// F1 does nothing.
using HelpHandler = void (*)(CDialog& owner);
void setHelpHandler(HelpHandler handler);
HelpHandler helpHandler();

}  // namespace ui
