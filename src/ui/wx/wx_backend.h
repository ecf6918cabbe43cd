#pragma once
// The framework's backend on wxWidgets: each modal run is a native window.

#include <string>
#include <vector>

#include "ui/backend.h"

namespace ui::wx {

class DialogWindow;

class WxBackend : public Backend {
 public:
  int runModal(CDialog& dialog) override;
  int messageBox(CDialog& owner, const std::string& text, const std::string& caption,
                 Buttons buttons) override;
  OpenResult openDocument(const std::string& path) override;
  bool hasSystemMenu() const override;
  void controlAdded(CDialog& dialog, Control& control) override;
  void focusChanged(CDialog& dialog, Control& control) override;
  void dialogEnded(CDialog& dialog) override;
  void timerSet(CDialog& dialog, int id) override;
  void timerKilled(CDialog& dialog, int id) override;

  // Mirrors what the program changed in every open window.
  void syncAll();

 private:
  DialogWindow* windowOf(const CDialog& dialog) const;

  std::vector<DialogWindow*> open_;  // innermost last
};

}  // namespace ui::wx
