#include <set>
#include <string>
#include <utility>
#include <vector>

#include "registry/registry.h"
#include "resources/ids.h"
#include "text/cp1251.h"
#include "ui/edit.h"
#include "windows/car_manager_dlg.h"
#include "windows/kept_view.h"

// What another workstation changed, shown in the main window while the
// operator goes on: the same district, station and model (by id, so a
// renamed one stays chosen), the same cars selected, the list scrolled to
// the same car, the typed texts as typed. A chosen district, station or
// model that was deleted is simply not chosen again, as after the reference
// lists: a district gone leaves no station and no car listed, a station
// gone leaves its district's stations listed and no car.

namespace {

template <class Record>
bool has(const std::vector<Record>& records, int id) {
  for (const Record& record : records)
    if (record.id == id) return true;
  return false;
}

}  // namespace

void CCarManagerDlg::OnLiveTick() {
  switch (m_live.poll()) {
    case LiveRefresh::Found::kNothing:
      if (!m_readPending) return;
      break;
    case LiveRefresh::Found::kLost:
      return showRegistryLost(m_live.failure());
    case LiveRefresh::Found::kChange:
    case LiveRefresh::Found::kBack:
      break;
  }
  m_readPending = !readAgain();
}

void CCarManagerDlg::showRegistryLost(const registry::Status& failure) {
  showRegistryState(text::cp1251(failure.code() == registry::Code::kUnreachable ? "Нет связи с сервером"
                                                                               : "Не удалось прочитать базу"));
}

void CCarManagerDlg::showRegistryState(const std::string& text) {
  static_cast<ui::Edit*>(GetDlgItem(ids::main::Status))->SetWindowText(text);
}

bool CCarManagerDlg::readAgain() {
  int modelId = kept_view::chosenId(*m_modelCombo, m_models);
  int districtId = kept_view::chosenId(*m_districtCombo, m_districts);
  int stationId = kept_view::chosenId(*m_stationCombo, m_stations);

  // Everything is read before anything is shown: a read that fails leaves
  // the window as it was, for the next tick to try again.
  registry::Registry& registry = registry::current();
  registry::Result<std::vector<registry::Model>> models = registry.allModels();
  registry::Result<std::vector<registry::District>> districts = registry.allDistricts();
  if (!models.ok() || !districts.ok()) return false;
  if (!has(*districts, districtId)) districtId = -1;
  registry::Result<std::vector<registry::Station>> stations = std::vector<registry::Station>();
  if (districtId >= 0) stations = registry.stationsOf(districtId);
  if (!stations.ok()) return false;
  if (!has(*stations, stationId)) stationId = -1;
  const registry::Result<bool> carsThere = registry.exists(registry::carsTable());
  if (!carsThere.ok()) return false;
  // A registry gone as a whole (its folder moved away, a disk unplugged) is
  // no registry emptied: the window keeps what it shows, and says so until
  // the registry is back.
  const registry::Result<bool> districtsThere = registry.exists(registry::districtsTable());
  if (!districtsThere.ok()) return false;
  if (!*carsThere && !*districtsThere && !m_districts.empty()) {
    showRegistryState(text::cp1251("База не существует"));
    return true;
  }
  registry::Result<registry::CarListing> listing = registry::CarListing();
  if (*carsThere)
    listing = registry.carListing(stationId >= 0 ? registry::CarsListed::kStation : registry::CarsListed::kNone,
                                  stationId);
  if (!listing.ok()) return false;

  m_models = std::move(*models);
  kept_view::refill(*m_modelCombo, m_models);
  kept_view::chooseId(*m_modelCombo, m_models, modelId);
  m_districts = std::move(*districts);
  kept_view::refill(*m_districtCombo, m_districts);
  m_districtListed = kept_view::chooseId(*m_districtCombo, m_districts, districtId) ? m_districtCombo->GetCurSel() : -1;
  m_stations = std::move(*stations);
  kept_view::refill(*m_stationCombo, m_stations);
  m_stationListed = kept_view::chooseId(*m_stationCombo, m_stations, stationId) ? m_stationCombo->GetCurSel() : -1;
  if (*carsThere) {
    relistKeepingSelection(std::move(listing->cars));
    // The status line alone: the edits keep what is typed in them, their
    // cursor where it is.
    m_status = "Base has " + std::to_string(listing->carCount) + " cars";
    showRegistryState(m_status);
  }
  return true;
}

void CCarManagerDlg::relistKeepingSelection(std::vector<registry::Car> cars) {
  // The list as it is, when it shows these cars already: its scroll and
  // selection stay untouched.
  const int listed = m_carList->GetItemCount();
  bool same = listed == static_cast<int>(cars.size());
  for (int item = 0; same && item < listed; ++item) {
    const registry::Car& car = cars[cars.size() - 1 - item];
    same = m_carList->GetItemText(item, 0) == car.number && m_carList->GetItemText(item, 1) == car.owner &&
           m_carList->GetItemText(item, 2) == car.model;
  }
  if (same) return;
  const std::set<std::string> selected = kept_view::selectedNumbers(*m_carList);
  const kept_view::TopRow top = kept_view::topRow(*m_carList);
  clearCarList();
  showCars(std::move(cars));
  kept_view::selectNumbers(*m_carList, selected);
  kept_view::scrollTo(*m_carList, top);
}
