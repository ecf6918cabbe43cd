#include "windows/stations_dlg.h"

#include <utility>
#include <vector>

#include "registry/registry.h"
#include "resources/ids.h"
#include "text/cp1251.h"
#include "windows/kept_view.h"
#include "windows/name_list.h"
#include "windows/reference_list.h"

namespace refs = ids::refs;
namespace rl = reference_list;

CStationsDlg::CStationsDlg()
    : CReferenceListDlg(ids::IDD_STATIONS, registry::stationsTable(), registry::field::kStation,
                        "Такая стоянка уже есть", nullptr) {
  messageMap().onSelChange(refs::District, m_failures.action([this] { OnSelchangeDistrict(); }));
}

void CStationsDlg::DoDataExchange(ui::CDataExchange& dx) {
  CReferenceListDlg::DoDataExchange(dx);
  ui::DDX_Control(dx, refs::District, m_districtCombo);
}

// Not the list's own start: the stations table is made, and a list shown,
// only once a district is chosen.
bool CStationsDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();
  m_live.start(*this);
  // A table that cannot be made reads as one without districts.
  static_cast<void>(registry::current().ensureTable(registry::districtsTable()));
  registry::Result<std::vector<registry::District>> districts = registry::current().allDistricts();
  // Districts that cannot be read are not taken for none: the box says why.
  if (!m_failures.read(districts)) {
    OnCancel();
    return false;
  }
  m_districts = std::move(*districts);
  if (m_districts.empty()) {
    MessageBox(text::cp1251("Нет ни одного района"), text::cp1251("Attention"));
    OnCancel();
    return false;
  }
  fillNames(*m_districtCombo, m_districts);
  return true;
}

bool CStationsDlg::readAgain() {
  const int districtId = kept_view::chosenId(*m_districtCombo, m_districts);
  const int selection = m_list->GetCurSel();
  const std::string selected = selection < 0 ? std::string() : m_list->GetText(selection);
  const kept_view::TopEntry top = kept_view::topEntry(*m_list);
  registry::Result<std::vector<registry::District>> districts = registry::current().allDistricts();
  if (!districts.ok()) return false;
  m_districts = std::move(*districts);
  kept_view::refill(*m_districtCombo, m_districts);
  // A district gone leaves none chosen and no station listed.
  m_districtListed =
      kept_view::chooseId(*m_districtCombo, m_districts, districtId) ? m_districtCombo->GetCurSel() : -1;
  const int listedDistrict = m_districtListed;
  if (!reloadList()) return false;
  if (selection >= 0) kept_view::selectText(*m_list, selected);
  // The same district's stations: the list stays where it was scrolled.
  if (listedDistrict >= 0) kept_view::scrollTo(*m_list, top);
  return true;
}

int CStationsDlg::selectedDistrictId() const {
  int selection = m_districtCombo->GetCurSel();
  return selection < 0 ? -1 : registry::firstIdNamed(m_districts, m_districtCombo->GetLBText(selection));
}

int CStationsDlg::selectedStationId() const {
  int selection = m_list->GetCurSel();
  return selection < 0 ? -1 : registry::firstIdNamed(m_stations, m_list->GetText(selection));
}

bool CStationsDlg::reloadStations() {
  registry::Result<std::vector<registry::Station>> stations =
      registry::current().stationsOf(selectedDistrictId());
  if (!m_failures.read(stations)) return false;
  m_stations = std::move(*stations);
  return true;
}

registry::Station CStationsDlg::typedStation(int id) const {
  return registry::Station{id, m_name, selectedDistrictId()};
}

bool CStationsDlg::reloadList() {
  if (!reloadStations()) return false;
  fillNames(*m_list, m_stations);
  return true;
}

void CStationsDlg::OnSelchangeDistrict() {
  // A table that cannot be made shows as an empty list; the first Add says so.
  static_cast<void>(registry::current().ensureTable(registry::stationsTable()));
  registry::Result<std::vector<registry::Station>> stations =
      registry::current().stationsOf(selectedDistrictId());
  // Taken back before the box, which then stands over the list as it stays.
  if (!stations.ok()) {
    m_districtCombo->SetCurSel(m_districtListed);
    m_failures.read(stations);
    return;
  }
  m_districtListed = m_districtCombo->GetCurSel();
  m_stations = std::move(*stations);
  fillNames(*m_list, m_stations);
}

void CStationsDlg::OnAdd() {
  if (!UpdateData(true) || m_name.empty() || selectedDistrictId() < 0 || refuseListed()) return;
  const registry::Result<registry::Outcome> added = registry::current().addStation(typedStation(-1));
  if (!added) return writeFailed(added.status());
  if (*added == registry::Outcome::kDistrictGone) return districtGone();
  listStoredName();
}

// Another workstation deleted the chosen district since it was listed:
// nothing was stored. The districts are listed as they are now, none
// chosen, and so no stations.
void CStationsDlg::districtGone() {
  MessageBox(text::cp1251("Произошла ошибка: такого района нету"), text::cp1251("Attention!"));
  registry::Result<std::vector<registry::District>> districts = registry::current().allDistricts();
  if (!m_failures.read(districts)) return;
  m_districts = std::move(*districts);
  fillNames(*m_districtCombo, m_districts);
  m_districtListed = -1;
  m_stations.clear();
  m_list->ResetContent();
}

void CStationsDlg::listStoredName() {
  CReferenceListDlg::listStoredName();
  reloadStations();
}

bool CStationsDlg::canChange() const {
  return selectedDistrictId() >= 0 && selectedStationId() >= 0;
}

// Cars refer to the station by id, which the change keeps.
registry::Result<registry::Outcome> CStationsDlg::rename(const std::string&) {
  return registry::current().changeStation(typedStation(selectedStationId()));
}

void CStationsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  int stationId = selectedStationId();
  if (selection < 0 || selectedDistrictId() < 0 || stationId < 0) return;
  if (!requireTable()) return;
  const registry::Status carsReady = registry::current().ensureTable(registry::carsTable());
  if (!carsReady) return writeFailed(carsReady);
  // Cars that cannot be read are not taken for none: the delete is not
  // made, and the box says why.
  const registry::Result<bool> hasCars = registry::current().anyCarAt(stationId);
  if (!hasCars.ok()) return writeFailed(hasCars.status());
  if (*hasCars && MessageBox(text::cp1251("Вы действительно хотите удалить эту стоянку?"),
                             text::cp1251("Attention!"), ui::Buttons::kYesNo) != ui::kIdYes)
    return;
  // The list changes only after the station and its cars went.
  const registry::Status deleted = registry::current().deleteStation(stationId);
  if (!deleted) return writeFailed(deleted);
  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  reloadStations();
}
