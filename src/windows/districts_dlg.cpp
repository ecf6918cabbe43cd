#include "windows/districts_dlg.h"

#include <optional>
#include <string>

#include "registry/reads.h"
#include "registry/writes.h"
#include "resources/ids.h"
#include "text/cp1251.h"
#include "windows/name_list.h"
#include "windows/reference_list.h"

namespace rl = reference_list;

CDistrictsDlg::CDistrictsDlg()
    : CReferenceListDlg(ids::IDD_DISTRICTS, registry::districtsTable(), registry::field::kDistrict,
                        "Такой район уже есть", "Attention!") {}

void CDistrictsDlg::reloadList() {
  fillNames(*m_list, registry::allDistricts());
}

void CDistrictsDlg::OnAdd() {
  if (!UpdateData(true) || m_name.empty() || refuseListed()) return;
  if (!registry::addDistrict(m_name)) return writeFailed();
  listStoredName();
}

registry::Outcome CDistrictsDlg::rename(const std::string& oldName) {
  return registry::renameDistrict(oldName, m_name);
}

void CDistrictsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  if (selection < 0) return;
  std::string name = m_list->GetText(selection);
  if (!registry::exists(registry::districtsTable())) return rl::reportMissingTable(*this);
  std::optional<registry::District> district = registry::firstDistrictNamed(name);
  if (!district) {
    MessageBox(text::cp1251("Произошла ошибка: такого района нету"), text::cp1251("Attention!"));
    return;
  }

  if (!registry::ensureTable(registry::stationsTable())) return writeFailed();
  if (registry::anyStationOf(district->id) &&
      MessageBox(text::cp1251("Вы действительно хотите удалить этот район?"), text::cp1251("Attention!"),
                 ui::Buttons::YesNo) != ui::kIdYes)
    return;

  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  if (!registry::deleteDistrict(*district)) return writeFailed();
}
