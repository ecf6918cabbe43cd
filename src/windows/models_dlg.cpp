#include "windows/models_dlg.h"

#include "resources/ids.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "windows/reference_list.h"

namespace rl = reference_list;

CModelsDlg::CModelsDlg()
    : CReferenceListDlg(ids::IDD_MODELS, registry::modelsTable(), "model", "Такая модель уже есть", nullptr) {
}

void CModelsDlg::OnAdd() {
  if (!UpdateData(true)) return;
  if (m_name.empty()) {
    MessageBox(text::cp1251("Вы забыли указать марку"), text::cp1251("Attention"));
    return;
  }
  if (refuseListed()) return;
  store::Table models(m_table.path());
  if (!rl::ensure(models, m_table) || !models.append(nameRow())) return writeFailed();
  listStoredName();
}

void CModelsDlg::OnChange() {
  int selection = m_list->GetCurSel();
  if (selection < 0 || !UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table models(m_table.path());
  if (!models.exists()) return rl::reportMissingTable(*this);
  m_selected = m_list->GetText(selection);
  if (!models.update(nameRow(), "model", m_selected)) return writeFailed();
  m_list->DeleteString(selection);
  listStoredName();
}

void CModelsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  if (selection < 0) return;
  m_selected = m_list->GetText(selection);
  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  store::Table models(m_table.path());
  if (!models.exists()) return rl::reportMissingTable(*this);
  if (!models.remove("model", m_selected)) return writeFailed();
}
