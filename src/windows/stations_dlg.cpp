#include "windows/stations_dlg.h"

#include "registry/schema.h"
#include "resources/ids.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "windows/reference_list.h"

namespace refs = ids::refs;
namespace rl = reference_list;

CStationsDlg::CStationsDlg()
    : CReferenceListDlg(ids::IDD_STATIONS, registry::stationsTable(), "station", "Такая стоянка уже есть",
                        nullptr) {
  messageMap().onSelChange(refs::District, [this] { OnSelchangeDistrict(); });
}

void CStationsDlg::DoDataExchange(ui::CDataExchange& dx) {
  CReferenceListDlg::DoDataExchange(dx);
  ui::DDX_Control(dx, refs::District, m_districtCombo);
}

bool CStationsDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();
  store::Table districts(registry::districtsTable().path());
  rl::ensure(districts, registry::districtsTable());
  m_districtRows = rl::readAll(districts);
  if (m_districtRows.empty()) {
    MessageBox(text::cp1251("Нет ни одного района"), text::cp1251("Attention"));
    OnCancel();
    return false;
  }
  for (const store::Row& row : m_districtRows) m_districtCombo->AddString(row.get("district"));
  return true;
}

int CStationsDlg::selectedDistrictId() const {
  int selection = m_districtCombo->GetCurSel();
  return selection < 0 ? -1 : rl::idByName(m_districtRows, "district", m_districtCombo->GetLBText(selection));
}

int CStationsDlg::selectedStationId() const {
  int selection = m_list->GetCurSel();
  return selection < 0 ? -1 : rl::idByName(m_stationRows, "station", m_list->GetText(selection));
}

void CStationsDlg::reloadStationRows() {
  m_stationRows.clear();
  store::Table stations(registry::stationsTable().path());
  if (stations.exists()) stations.select(m_stationRows, "sid", std::to_string(selectedDistrictId()));
}

store::Row CStationsDlg::stationRow() const {
  return rl::makeRow(registry::stationsTable(),
                     {{"station", m_name}, {"sid", std::to_string(selectedDistrictId())}});
}

void CStationsDlg::reloadList() {
  reloadStationRows();
  rl::fill(*m_list, m_stationRows, "station");
}

void CStationsDlg::OnSelchangeDistrict() {
  // A table that cannot be made shows as an empty list; the first Add says so.
  store::Table stations(m_table.path());
  rl::ensure(stations, m_table);
  reloadList();
}

void CStationsDlg::OnAdd() {
  if (!UpdateData(true) || m_name.empty() || selectedDistrictId() < 0 || refuseListed()) return;
  store::Table stations(registry::stationsTable().path());
  if (!rl::ensure(stations, registry::stationsTable()) || !stations.append(stationRow()))
    return writeFailed();
  listStoredName();
  reloadStationRows();
}

void CStationsDlg::OnChange() {
  int selection = m_list->GetCurSel();
  int stationId = selectedStationId();
  if (selection < 0 || selectedDistrictId() < 0 || stationId < 0) return;
  if (!UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table stations(registry::stationsTable().path());
  if (!stations.exists()) return rl::reportMissingTable(*this);
  // Cars refer to the station by id, which the update keeps.
  if (!stations.update(stationRow(), "id", std::to_string(stationId))) return writeFailed();
  m_list->DeleteString(selection);
  listStoredName();
  reloadStationRows();
}

void CStationsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  int stationId = selectedStationId();
  if (selection < 0 || selectedDistrictId() < 0 || stationId < 0) return;
  store::Table stations(registry::stationsTable().path());
  if (!stations.exists()) return rl::reportMissingTable(*this);
  store::Table cars(registry::carsTable().path());
  if (!rl::ensure(cars, registry::carsTable())) return writeFailed();
  std::string id = std::to_string(stationId);
  store::RowList parked;
  cars.select(parked, "cid", id);
  if (!parked.empty() && MessageBox(text::cp1251("Вы действительно хотите удалить эту стоянку?"),
                                    text::cp1251("Attention!"), ui::Buttons::YesNo) != ui::kIdYes)
    return;
  // The cars only after their station went; the list only after both.
  if (!stations.remove("id", id) || !cars.remove("cid", id)) return writeFailed();
  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  reloadStationRows();
}
