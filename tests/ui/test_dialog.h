#pragma once
// A dialog for framework tests: a template made in the test, and hooks in
// place of the virtuals a window overrides.

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cp1251.h"
#include "ui/dialog.h"

namespace carbook_test {

inline ui::ControlTemplate ctl(ui::ControlKind kind, int id, unsigned style = 0, std::string_view text = {}) {
  return ui::ControlTemplate{kind, id, text::cp1251(text), {0, 0, 50, 12}, style};
}

inline ui::DialogTemplate dialogTemplate(std::vector<ui::ControlTemplate> controls,
                                         std::string_view caption = "Test") {
  return ui::DialogTemplate{1,     text::cp1251(caption), {0, 0, 200, 100}, "Arial", 10, 0,
                            false, std::move(controls)};
}

class TestDialog : public ui::CDialog {
 public:
  using CDialog::CDialog;
  using CDialog::DefaultSysCommand;
  using CDialog::messageMap;

  std::function<void(ui::CDataExchange&)> exchange;
  std::function<bool()> init;  // in place of OnInitDialog; the base runs first
  int oks = 0;
  int cancels = 0;

  template <typename T>
  T& item(int id) {
    return dynamic_cast<T&>(*GetDlgItem(id));
  }

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override {
    if (exchange) exchange(dx);
  }
  bool OnInitDialog() override {
    bool focus = CDialog::OnInitDialog();
    return init ? init() : focus;
  }
  void OnOK() override {
    ++oks;
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
};

}  // namespace carbook_test
