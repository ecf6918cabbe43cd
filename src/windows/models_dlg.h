#pragma once
// The models list: adds, renames and deletes car models. Cars keep the
// model as text, so nothing here touches them.

#include <string>

#include "ui/dialog.h"

class CModelsDlg : public ui::CDialog {
 public:
  CModelsDlg();

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnSelchangeList();
  void OnAdd();
  void OnChange();
  void OnDelete();

 private:
  void showName(std::string name);
  // Shows the refusal and clears the edit when the name is listed already.
  bool refuseListed();
  // A store write returned false: say so and show the list as the file has it.
  void writeFailed();

  ui::ListBox* m_list = nullptr;
  std::string m_name;
  std::string m_selected;
};
