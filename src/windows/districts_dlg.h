#pragma once
// The districts list: adds, renames and deletes districts; a deleted
// district takes its stations and cars with it.

#include <string>

#include "windows/reference_list_dlg.h"

class CDistrictsDlg : public CReferenceListDlg {
 public:
  CDistrictsDlg();

 protected:
  void OnAdd() override;
  registry::Result<registry::Outcome> rename(const std::string& oldName) override;
  void OnDelete() override;
  bool reloadList() override;
};
