#pragma once
// The districts list: adds, renames and deletes districts; a deleted
// district takes its stations and cars with it.

#include <string>

#include "ui/dialog.h"

class CDistrictsDlg : public ui::CDialog {
 public:
  CDistrictsDlg();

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
};
