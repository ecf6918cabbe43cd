#include "windows/models_dlg.h"

#include <utility>

#include "resources/ids.h"
#include "resources/resources.h"
#include "store/registry.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "windows/reference_list.h"
#include "windows/write_failure.h"

namespace refs = ids::refs;
namespace rl = reference_list;

CModelsDlg::CModelsDlg() : ui::CDialog(resources::dialog(ids::IDD_MODELS)) {
  ui::MessageMap& map = messageMap();
  map.onSelChange(refs::List, [this] { OnSelchangeList(); });
  map.onClick(refs::Add, [this] { OnAdd(); });
  map.onClick(refs::Change, [this] { OnChange(); });
  map.onClick(refs::Delete, [this] { OnDelete(); });
  map.onClick(refs::Ok, [this] { OnOK(); });
}

void CModelsDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::CDialog::DoDataExchange(dx);
  ui::DDX_Control(dx, refs::List, m_list);
  ui::DDX_Text(dx, refs::Name, m_name);
  ui::DDV_MaxChars(dx, m_name, rl::fieldWidth(store::modelsTable(), "model"));
}

bool CModelsDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();
  // A table that cannot be made shows as an empty list; the first Add says so.
  store::Table models(store::modelsTable().path());
  rl::ensure(models, store::modelsTable());
  rl::fill(*m_list, rl::readAll(models), "model");
  return true;
}

void CModelsDlg::showName(std::string name) {
  m_name = std::move(name);
  UpdateData(false);
}

bool CModelsDlg::refuseListed() {
  if (!rl::isListed(*m_list, m_name)) return false;
  MessageBox(text::cp1251("Такая модель уже есть"));
  showName("");
  return true;
}

void CModelsDlg::writeFailed() {
  reportWriteFailure(*this);
  rl::fill(*m_list, rl::readAll(store::Table(store::modelsTable().path())), "model");
}

void CModelsDlg::OnSelchangeList() {
  showName(m_list->GetText(m_list->GetCurSel()));
}

void CModelsDlg::OnAdd() {
  if (!UpdateData(true)) return;
  if (m_name.empty()) {
    MessageBox(text::cp1251("Вы забыли указать марку"), text::cp1251("Attention"));
    return;
  }
  if (refuseListed()) return;
  store::Table models(store::modelsTable().path());
  if (!rl::ensure(models, store::modelsTable()) ||
      !models.append(rl::makeRow(store::modelsTable(), {{"model", m_name}})))
    return writeFailed();
  rl::addAndSelect(*m_list, m_name);
  showName("");
  m_list->SetFocus();
}

void CModelsDlg::OnChange() {
  int selection = m_list->GetCurSel();
  if (selection < 0 || !UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table models(store::modelsTable().path());
  if (!models.exists()) return rl::reportMissingTable(*this);
  m_selected = m_list->GetText(selection);
  if (!models.update(rl::makeRow(store::modelsTable(), {{"model", m_name}}), "model", m_selected))
    return writeFailed();
  m_list->DeleteString(selection);
  rl::addAndSelect(*m_list, m_name);
  showName("");
  m_list->SetFocus();
}

void CModelsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  if (selection < 0) return;
  m_selected = m_list->GetText(selection);
  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  store::Table models(store::modelsTable().path());
  if (!models.exists()) return rl::reportMissingTable(*this);
  if (!models.remove("model", m_selected)) return writeFailed();
}
