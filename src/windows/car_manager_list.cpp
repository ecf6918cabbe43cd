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

bool CCarManagerDlg::relistCars(const CarRead& read) {
  const registry::Result<bool> there = registry::current().exists(registry::carsTable());
  registry::Result<long> count = 0L;
  registry::Result<std::vector<registry::Car>> cars = std::vector<registry::Car>();
  if (there.ok() && *there) {
    count = registry::current().carCount();
    if (count && read) cars = read();
  }
  // A station chosen is taken back before the box, which then stands over
  // the window as it stays.
  const registry::Status& failed = !there.ok()   ? there.status()
                                   : !count.ok() ? count.status()
                                                 : cars.status();
  if (!failed.ok()) {
    m_stationCombo->SetCurSel(m_stationListed);
    return m_failures.read(failed);
  }
  if (*there) {
    clearCarList();
    setStatus(*count);
    showCars(std::move(*cars));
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
  int stationId = selectedStationId();
  if (stationId < 0) return listAllCars();
  return relistCars([stationId] { return registry::current().carsAt(stationId); });
}

bool CCarManagerDlg::listAllCars() {
  return relistCars([] { return registry::current().allCars(); });
}

bool CCarManagerDlg::showCarCountOnly() {
  return relistCars(nullptr);
}
