#include <utility>
#include <vector>

#include "registry/registry.h"
#include "windows/car_manager_dlg.h"

// The main window's car list and status line.

void CCarManagerDlg::keepingSort(const std::function<void()>& change) {
  const int column = m_carList->sortColumn();
  const bool ascending = m_carList->sortAscending();
  change();
  if (column >= 0) m_carList->SortItems(column, ascending);
}

void CCarManagerDlg::clearCarList() {
  keepingSort([this] { m_carList->DeleteAllItems(); });
}

bool CCarManagerDlg::relistCars(registry::CarsListed which) {
  const registry::Result<bool> there = registry::current().exists(registry::carsTable());
  registry::Result<registry::CarListing> listing = registry::CarListing();
  if (there.ok() && *there) listing = registry::current().carListing(which, selectedStationId());
  // A station chosen is taken back before the box, which then stands over
  // the window as it stays.
  const registry::Status& failed = !there.ok() ? there.status() : listing.status();
  if (!failed.ok()) {
    m_stationCombo->SetCurSel(m_stationListed);
    return m_failures.read(failed);
  }
  if (*there) {
    clearCarList();
    setStatus(listing->carCount);
    showCars(std::move(listing->cars));
  }
  m_stationListed = m_stationCombo->GetCurSel();
  return true;
}

void CCarManagerDlg::showCars(std::vector<registry::Car> cars) {
  // Newest first: each car goes on top of the ones before it. The list keeps
  // the texts; the records are not needed after.
  keepingSort([this, &cars] {
    for (registry::Car& car : cars) {
      m_carList->InsertItem(0, std::move(car.number));
      m_carList->SetItemText(0, 1, std::move(car.owner));
      m_carList->SetItemText(0, 2, std::move(car.model));
    }
  });
}

int CCarManagerDlg::topmostSelectedCar() const {
  for (int row = 0; row < m_carList->GetItemCount(); ++row)
    if (m_carList->isSelected(m_carList->itemAt(row))) return m_carList->itemAt(row);
  return -1;
}

bool CCarManagerDlg::listStationCars() {
  return relistCars(selectedStationId() < 0 ? registry::CarsListed::kAll : registry::CarsListed::kStation);
}

bool CCarManagerDlg::listAllCars() {
  return relistCars(registry::CarsListed::kAll);
}

bool CCarManagerDlg::showCarCountOnly() {
  return relistCars(registry::CarsListed::kNone);
}
