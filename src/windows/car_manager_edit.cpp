#include <string>
#include <vector>

#include "registry/registry.h"
#include "text/cp1251.h"
#include "windows/car_manager_dlg.h"
#include "windows/name_list.h"

// The main window's car editing: Add, Change and Delete.

namespace {

// A text as the cars table's field holds it once written: up to its first
// zero byte, cut to the field's width.
std::string asStored(const std::string& text, const char* fieldName) {
  const auto width = static_cast<std::size_t>(registry::carsTable().width(fieldName));
  return std::string(text.c_str()).substr(0, width);
}

}  // namespace

bool CCarManagerDlg::require(bool ok, const char* message) {
  if (!ok) MessageBox(text::cp1251(message), text::cp1251("Attention"));
  return ok;
}

bool CCarManagerDlg::requireCarsTable() {
  const registry::Result<bool> there = registry::current().exists(registry::carsTable());
  if (!there.ok()) {
    writeFailed(there.status());
    return false;
  }
  return require(*there, "База не существует");
}

registry::Car CCarManagerDlg::typedCar() const {
  registry::Car car;
  car.model = selectedText(*m_modelCombo);
  car.number = m_number;
  car.owner = m_owner;
  car.stationId = selectedStationId();
  car.districtId = selectedDistrictId();
  return car;
}

void CCarManagerDlg::carStored(const std::string& number) {
  listStationCars();
  showStored(number);
}

void CCarManagerDlg::carAdded(registry::Car car, long carCount) {
  // A list that holds as many cars as the registry now does cannot be the
  // station's before the add (its table was made again meanwhile, say):
  // it is read again instead.
  if (carCount < 0 || m_carList->GetItemCount() >= carCount) return carStored(car.number);
  // The list made again from its own items and the new one, as a reading
  // makes it: the new car newest, no car selected, the top in view.
  std::vector<registry::Car> cars;
  cars.reserve(static_cast<std::size_t>(m_carList->GetItemCount()) + 1);
  for (int item = m_carList->GetItemCount() - 1; item >= 0; --item) {
    registry::Car listed;
    listed.number = m_carList->GetItemText(item, 0);
    listed.owner = m_carList->GetItemText(item, 1);
    listed.model = m_carList->GetItemText(item, 2);
    cars.push_back(std::move(listed));
  }
  car.number = asStored(car.number, registry::field::kNumber);
  car.owner = asStored(car.owner, registry::field::kOwner);
  car.model = asStored(car.model, registry::field::kModel);
  const std::string number = car.number;
  cars.push_back(std::move(car));
  clearCarList();
  setStatus(carCount);
  showCars(std::move(cars));
  showStored(number);
}

void CCarManagerDlg::showStored(const std::string& number) {
  // Unsorted, the list shows its top, where a new car is and a changed one
  // stays in its place; sorted, the car may be anywhere.
  if (m_carList->sortColumn() >= 0) {
    for (int item = 0; item < m_carList->GetItemCount(); ++item) {
      if (m_carList->GetItemText(item, 0) != number) continue;
      m_carList->SetItemState(item, true);
      m_carList->EnsureVisible(item);
      break;
    }
  }
  m_number.clear();
  m_owner.clear();
  UpdateData(false);
  m_carList->SetFocus();
}

void CCarManagerDlg::writeFailed(const registry::Status& failure) {
  m_failures.writeFailed(failure);
  UpdateData(true);
  listStationCars();
}

void CCarManagerDlg::stationGone() {
  if (!require(m_districtCombo->GetCurSel() >= 0, "Вы не указали район") ||
      !require(m_stationCombo->GetCurSel() >= 0, "Вы не указали стоянку"))
    return;
  // A district gone too is told in the words of the districts' list; when
  // the districts cannot be read, only the station is known to be gone, and
  // that read's failure is told after it.
  const registry::Result<registry::NamesById> districts = registry::districtNames(registry::current());
  const bool districtThere = !districts || districts->count(selectedDistrictId()) != 0;
  MessageBox(text::cp1251(districtThere ? "Произошла ошибка: такой стоянки нету"
                                        : "Произошла ошибка: такого района нету"),
             text::cp1251("Attention!"));
  m_failures.read(districts);
  reloadPlaces(selectedText(*m_districtCombo), selectedText(*m_stationCombo));
}

void CCarManagerDlg::OnAdd() {
  if (!require(m_districtCombo->GetCurSel() >= 0, "Вы не указали район") ||
      !require(m_stationCombo->GetCurSel() >= 0, "Вы не указали стоянку") ||
      !require(m_modelCombo->GetCurSel() >= 0, "Вы не указали модель") || !UpdateData(true) ||
      !require(!m_number.empty(), "Вы не указали номер") ||
      !require(!m_owner.empty(), "Вы не указали владельца"))
    return;

  // A cars table that cannot be read is a failure, never a free number.
  const registry::Car car = typedCar();
  const registry::Result<registry::CountedAdd> added = registry::current().addCarCounted(car);
  if (!added) return writeFailed(added.status());
  switch (added->outcome) {
    case registry::Outcome::kDone:
      return carAdded(car, added->carCount);
    case registry::Outcome::kNumberTaken:
      MessageBox(text::cp1251("Машина  таким номером уже есть"));
      return;
    case registry::Outcome::kStationGone:
    case registry::Outcome::kDistrictGone:  // a car's write tells a place gone as its station
      return stationGone();
    case registry::Outcome::kMissingTable:  // an add makes its table
      return;
  }
}

void CCarManagerDlg::OnChange() {
  if (!require(m_modelCombo->GetCurSel() >= 0, "Вы не указали модель") || !UpdateData(true) ||
      !require(!m_number.empty(), "Вы не указали номер") ||
      !require(!m_owner.empty(), "Вы не указали владельца") || !requireCarsTable())
    return;
  int item = topmostSelectedCar();
  if (!require(item >= 0, "Вы ничего не выбрали")) return;

  // The changed car takes the ids of the district and station chosen now:
  // without them, or with a station gone, it is refused after the number's
  // check, just before the write.
  const registry::Result<registry::Outcome> changed =
      registry::current().changeCar(m_carList->GetItemText(item, 0), typedCar());
  if (!changed) return writeFailed(changed.status());
  switch (*changed) {
    case registry::Outcome::kDone:
      return carStored(m_number);
    case registry::Outcome::kNumberTaken:
      MessageBox(text::cp1251("Машина c таким номером уже есть"));
      m_number.clear();
      UpdateData(false);
      return;
    case registry::Outcome::kStationGone:
    case registry::Outcome::kDistrictGone:  // a car's write tells a place gone as its station
      return stationGone();
    case registry::Outcome::kMissingTable:
      require(false, "База не существует");
      return;
  }
}

void CCarManagerDlg::OnDelete() {
  if (!requireCarsTable()) return;
  if (!require(m_carList->GetNextSelected(-1) >= 0, "Вы ничего не выбрали")) return;
  std::vector<std::string> numbers;
  for (int item = m_carList->GetNextSelected(-1); item >= 0; item = m_carList->GetNextSelected(item))
    numbers.push_back(m_carList->GetItemText(item, 0));
  const registry::Result<registry::Outcome> removed = registry::current().removeCars(numbers);
  if (!removed) return writeFailed(removed.status());
  if (!require(*removed == registry::Outcome::kDone, "База не существует")) return;
  listStationCars();
}
