#include "windows/districts_dlg.h"

#include <string>

#include "resources/ids.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "windows/reference_list.h"

namespace rl = reference_list;

CDistrictsDlg::CDistrictsDlg()
    : CReferenceListDlg(ids::IDD_DISTRICTS, registry::districtsTable(), "district", "Такой район уже есть",
                        "Attention!") {}

void CDistrictsDlg::OnAdd() {
  if (!UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table districts(m_table.path());
  if (!rl::ensure(districts, m_table) || !districts.append(nameRow())) return writeFailed();
  listStoredName();
}

void CDistrictsDlg::OnChange() {
  int selection = m_list->GetCurSel();
  if (selection < 0 || !UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table districts(m_table.path());
  if (!districts.exists()) return rl::reportMissingTable(*this);
  // Stations and cars refer to the district by id, which the update keeps.
  if (!districts.update(nameRow(), "district", m_list->GetText(selection))) return writeFailed();
  m_list->DeleteString(selection);
  listStoredName();
}

void CDistrictsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  if (selection < 0) return;
  std::string name = m_list->GetText(selection);
  store::Table districts(m_table.path());
  if (!districts.exists()) return rl::reportMissingTable(*this);
  store::RowList found;
  districts.select(found, "district", name);
  if (found.empty()) {
    MessageBox(text::cp1251("Произошла ошибка: такого района нету"), text::cp1251("Attention!"));
    return;
  }
  std::string id = found.front().get("id");

  store::Table stations(registry::stationsTable().path());
  if (!rl::ensure(stations, registry::stationsTable())) return writeFailed();
  store::RowList itsStations;
  stations.select(itsStations, "sid", id);
  if (!itsStations.empty() && MessageBox(text::cp1251("Вы действительно хотите удалить этот район?"),
                                         text::cp1251("Attention!"), ui::Buttons::YesNo) != ui::kIdYes)
    return;

  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  // Each step only after the one before it held, so a district never goes
  // while its stations stay behind.
  if (!stations.remove("sid", id) || !districts.remove("district", name)) return writeFailed();
  store::Table cars(registry::carsTable().path());
  if (cars.exists() && !cars.remove("did", id)) return writeFailed();
}
