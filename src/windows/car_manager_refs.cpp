#include <string>

#include "windows/car_manager_dlg.h"
#include "windows/districts_dlg.h"
#include "windows/models_dlg.h"
#include "windows/name_list.h"
#include "windows/search_dlg.h"
#include "windows/stations_dlg.h"

// The reference dialogs and the search run from the main window, and what
// the main window reads again after them.

void CCarManagerDlg::OnModels() {
  CModelsDlg().DoModal();
  fillModelCombo();
}

bool CCarManagerDlg::reselectStation(const std::string& station) {
  for (int j = 0; j < static_cast<int>(m_stations.size()); ++j) {
    if (m_stationCombo->GetLBText(j) != station) continue;
    m_stationCombo->SetCurSel(j);
    if (!listStationCars()) return false;
  }
  return true;
}

// Districts that cannot be read leave everything as it was; a failed read
// further on stops the reselection there.
void CCarManagerDlg::reloadPlaces(const std::string& district, const std::string& station) {
  if (!fillDistrictCombo()) return;
  clearCarList();
  clearStations();
  for (int i = 0; i < static_cast<int>(m_districts.size()); ++i) {
    if (m_districtCombo->GetLBText(i) != district) continue;
    m_districtCombo->SetCurSel(i);
    if (!listStations() || !reselectStation(station)) return;
  }
  if (m_districts.empty()) showCarCountOnly();
}

void CCarManagerDlg::OnDistricts() {
  std::string district, station;
  if (m_districtCombo->GetCurSel() >= 0) {
    district = selectedText(*m_districtCombo);
    station = selectedText(*m_stationCombo);
  }
  CDistrictsDlg().DoModal();
  reloadPlaces(district, station);
}

void CCarManagerDlg::OnStations() {
  std::string station = selectedText(*m_stationCombo);
  CStationsDlg().DoModal();

  // Stations that cannot be read leave the station combo and the car list
  // as they were.
  if (!listStations() || !reselectStation(station)) return;
  if (m_stations.empty()) showCarCountOnly();
}

void CCarManagerDlg::OnFind() {
  CSearchDlg search;
  search.SetCurrent(selectedStationId(), selectedDistrictId());
  search.DoModal();
}
