#pragma once
// The models list: adds, renames and deletes car models. Cars keep the
// model as text, so nothing here touches them.

#include <string>

#include "windows/reference_list_dlg.h"

class CModelsDlg : public CReferenceListDlg {
 public:
  CModelsDlg();

 protected:
  void OnAdd() override;
  registry::Result<registry::Outcome> rename(const std::string& oldName) override;
  void OnDelete() override;
  bool reloadList() override;

 private:
  std::string m_selected;
};
