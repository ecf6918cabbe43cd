#include "windows/stations_dlg.h"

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

CStationsDlg::CStationsDlg() : ui::CDialog(resources::dialog(ids::IDD_STATIONS)) {
  ui::MessageMap& map = messageMap();
  map.onSelChange(refs::District, [this] { OnSelchangeDistrict(); });
  map.onSelChange(refs::List, [this] { OnSelchangeList(); });
  map.onClick(refs::Add, [this] { OnAdd(); });
  map.onClick(refs::Change, [this] { OnChange(); });
  map.onClick(refs::Delete, [this] { OnDelete(); });
  map.onClick(refs::Ok, [this] { OnOK(); });
}

void CStationsDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::CDialog::DoDataExchange(dx);
  ui::DDX_Control(dx, refs::List, m_list);
  ui::DDX_Control(dx, refs::District, m_districtCombo);
  ui::DDX_Text(dx, refs::Name, m_name);
  // The field's width: a longer name would be listed under a text that
  // matches no record.
  ui::DDV_MaxChars(dx, m_name, rl::fieldWidth(store::stationsTable(), "station"));
}

bool CStationsDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();
  store::Table districts(store::districtsTable().path());
  rl::ensure(districts, store::districtsTable());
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

void CStationsDlg::showName(std::string name) {
  m_name = std::move(name);
  UpdateData(false);
}

bool CStationsDlg::refuseListed() {
  if (!rl::isListed(*m_list, m_name)) return false;
  MessageBox(text::cp1251("Такая стоянка уже есть"));
  showName("");
  return true;
}

void CStationsDlg::reloadStationRows() {
  m_stationRows.clear();
  store::Table stations(store::stationsTable().path());
  if (stations.exists()) stations.select(m_stationRows, "sid", std::to_string(selectedDistrictId()));
}

store::Row CStationsDlg::stationRow() const {
  return rl::makeRow(store::stationsTable(),
                     {{"station", m_name}, {"sid", std::to_string(selectedDistrictId())}});
}

void CStationsDlg::writeFailed() {
  reportWriteFailure(*this);
  reloadStationRows();
  rl::fill(*m_list, m_stationRows, "station");
}

void CStationsDlg::OnSelchangeDistrict() {
  m_list->ResetContent();
  m_stationRows.clear();
  // A table that cannot be made shows as an empty list; the first Add says so.
  store::Table stations(store::stationsTable().path());
  rl::ensure(stations, store::stationsTable());
  stations.select(m_stationRows, "sid", std::to_string(selectedDistrictId()));
  rl::fill(*m_list, m_stationRows, "station");
}

void CStationsDlg::OnSelchangeList() {
  showName(m_list->GetText(m_list->GetCurSel()));
}

void CStationsDlg::OnAdd() {
  if (!UpdateData(true) || m_name.empty() || selectedDistrictId() < 0 || refuseListed()) return;
  store::Table stations(store::stationsTable().path());
  if (!rl::ensure(stations, store::stationsTable()) || !stations.append(stationRow())) return writeFailed();
  rl::addAndSelect(*m_list, m_name);
  showName("");
  m_list->SetFocus();
  reloadStationRows();
}

void CStationsDlg::OnChange() {
  int selection = m_list->GetCurSel();
  int stationId = selectedStationId();
  if (selection < 0 || selectedDistrictId() < 0 || stationId < 0) return;
  if (!UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table stations(store::stationsTable().path());
  if (!stations.exists()) return rl::reportMissingTable(*this);
  // Cars refer to the station by id, which the update keeps.
  if (!stations.update(stationRow(), "id", std::to_string(stationId))) return writeFailed();
  m_list->DeleteString(selection);
  rl::addAndSelect(*m_list, m_name);
  showName("");
  m_list->SetFocus();
  reloadStationRows();
}

void CStationsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  int stationId = selectedStationId();
  if (selection < 0 || selectedDistrictId() < 0 || stationId < 0) return;
  store::Table stations(store::stationsTable().path());
  if (!stations.exists()) return rl::reportMissingTable(*this);
  store::Table cars(store::carsTable().path());
  if (!rl::ensure(cars, store::carsTable())) return writeFailed();
  std::string id = std::to_string(stationId);
  store::RowList parked;
  cars.select(parked, "cid", id);
  if (!parked.empty() && MessageBox(text::cp1251("Вы действительно хотите удалить эту стоянку?"),
                                    text::cp1251("Attention!"), ui::Buttons::YesNo) != ui::IDYES)
    return;
  // The cars only after their station went; the list only after both.
  if (!stations.remove("id", id) || !cars.remove("cid", id)) return writeFailed();
  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  reloadStationRows();
}
