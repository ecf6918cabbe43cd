/*
 * Fills in the reference list dialog for car models. Each handler changes the registry through the
 * current registry object and the box from the base class tells a failure. Adding stores first and
 * lists afterwards, while deleting takes the entry off the list first.
 */
#include "windows/models_dlg.h"

#include "registry/registry.h"
#include "resources/ids.h"
#include "text/cp1251.h"
#include "windows/reference_list.h"

namespace rl = reference_list;

CModelsDlg::CModelsDlg()
    : CReferenceListDlg(ids::IDD_MODELS, registry::modelsTable(), registry::field::kModel,
                        "Такая модель уже есть", nullptr) {}

bool CModelsDlg::reloadList() {
  return listNames(registry::current().allModels());
}

void CModelsDlg::OnAdd() {
  if (!UpdateData(true)) return;
  if (m_name.empty()) {
    MessageBox(text::cp1251("Вы забыли указать марку"), text::cp1251("Attention"));
    return;
  }
  // Needs m_name as UpdateData(true) just loaded it.
  if (refuseListed()) return;
  const registry::Status added = registry::current().addModel(m_name);
  if (!added) return writeFailed(added);
  listStoredName();
}

registry::Result<registry::Outcome> CModelsDlg::rename(const std::string& oldName) {
  m_selected = oldName;
  return registry::current().renameModel(m_selected, m_name);
}

void CModelsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  if (selection < 0) return;
  // Read before DeleteString(), after which this index belongs to the next entry.
  m_selected = m_list->GetText(selection);
  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  const registry::Result<registry::Outcome> deleted = registry::current().deleteModel(m_selected);
  // writeFailed() reloads the list, which brings back an entry whose record is still stored.
  if (!deleted) return writeFailed(deleted.status());
  if (*deleted == registry::Outcome::kMissingTable) rl::reportMissingTable(*this);
}
