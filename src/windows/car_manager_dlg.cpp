#include "windows/car_manager_dlg.h"

#include <string>
#include <utility>
#include <vector>

#include "registry/registry.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "text/cp1251.h"
#include "windows/damaged_tables.h"
#include "windows/districts_dlg.h"
#include "windows/help.h"
#include "windows/models_dlg.h"
#include "windows/name_list.h"
#include "windows/search_dlg.h"
#include "windows/stations_dlg.h"

namespace {

// The status line's own limit; the edits take their fields' widths.
constexpr int kStatusChars = 50;

std::string selectedText(const ui::ComboBox& combo) {
  int selection = combo.GetCurSel();
  return selection < 0 ? std::string() : combo.GetLBText(selection);
}

}  // namespace

CCarManagerDlg::CCarManagerDlg()
    : ui::CDialog(resources::dialog(ids::IDD_CARMANAGER), &resources::menu(ids::IDR_MENU)),
      m_hIcon(&resources::icon(ids::IDR_MAINFRAME)) {
  ui::MessageMap& map = messageMap();
  auto action = [this](void (CCarManagerDlg::*handler)()) {
    return m_failures.action([this, handler] { (this->*handler)(); });
  };
  map.onSelChange(ids::main::District, action(&CCarManagerDlg::OnSelchangeDistrict));
  map.onSelChange(ids::main::Station, action(&CCarManagerDlg::OnSelchangeStation));
  map.onClick(ids::main::Add, action(&CCarManagerDlg::OnAdd));
  map.onClick(ids::main::Change, action(&CCarManagerDlg::OnChange));
  map.onClick(ids::main::Delete, action(&CCarManagerDlg::OnDelete));
  map.onClick(ids::main::Find, action(&CCarManagerDlg::OnFind));
  map.onCommand(ids::ID_MODELS, action(&CCarManagerDlg::OnModels));
  map.onCommand(ids::ID_DISTRICTS, action(&CCarManagerDlg::OnDistricts));
  map.onCommand(ids::ID_STATIONS, action(&CCarManagerDlg::OnStations));
  map.onCommand(ids::ID_HELP, [this] { showHelp(*this); });
  map.onCommand(ids::ID_ABOUT, [this] { showAbout(); });
  map.onSysCommand([this](unsigned command) { OnSysCommand(command); });
}

void CCarManagerDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::CDialog::DoDataExchange(dx);
  ui::DDX_Control(dx, ids::main::Model, m_modelCombo);
  ui::DDX_Control(dx, ids::main::Station, m_stationCombo);
  ui::DDX_Control(dx, ids::main::District, m_districtCombo);
  ui::DDX_Text(dx, ids::main::Number, m_number);
  ui::DDV_MaxChars(dx, m_number, registry::carsTable().width(registry::field::kNumber));
  ui::DDX_Text(dx, ids::main::Owner, m_owner);
  ui::DDV_MaxChars(dx, m_owner, registry::carsTable().width(registry::field::kOwner));
  ui::DDX_Text(dx, ids::main::Status, m_status);
  ui::DDV_MaxChars(dx, m_status, kStatusChars);
}

bool CCarManagerDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();

  if (ui::SystemMenu* systemMenu = GetSystemMenu()) {
    std::string about = resources::string(ids::IDS_ABOUTBOX);
    if (!about.empty()) {
      systemMenu->AppendSeparator();
      systemMenu->AppendItem(ids::IDM_ABOUTBOX, about);
    }
  }
  SetIcon(m_hIcon, true);
  SetIcon(m_hIcon, false);

  // Left 11, top 125, right 549, bottom 350 in pixels.
  m_carList = CreateListView(ids::main::CarList, ui::Rect{11, 125, 538, 225}, true);
  m_carList->SetExtendedStyle(ui::kLvsExFullRowSelect | ui::kLvsExGridLines);
  m_carList->InsertColumn(0, text::cp1251("Номер"), 175);
  m_carList->InsertColumn(1, text::cp1251("Владелец"), 150);
  m_carList->InsertColumn(2, text::cp1251("Марка"), 205);

  fillModelCombo();
  fillDistrictCombo();
  reportDamagedTables(*this);

  const registry::Result<bool> cars = registry::current().exists(registry::carsTable());
  if (!m_failures.read(cars) || !*cars) return false;
  // A count that cannot be read leaves the status line empty.
  const registry::Result<long> count = registry::current().carCount();
  if (m_failures.read(count)) setStatus(*count);
  return true;
}

void CCarManagerDlg::OnSysCommand(unsigned command) {
  if ((command & 0xFFF0) == ids::IDM_ABOUTBOX)
    showAbout();
  else
    DefaultSysCommand(command);
}

void CCarManagerDlg::showAbout() {
  if (m_showAbout) m_showAbout();
}

bool CCarManagerDlg::fillModelCombo() {
  registry::Result<std::vector<registry::Model>> models = registry::current().allModels();
  if (!m_failures.read(models)) return false;
  m_models = std::move(*models);
  fillNames(*m_modelCombo, m_models);
  return true;
}

bool CCarManagerDlg::fillDistrictCombo() {
  registry::Result<std::vector<registry::District>> districts = registry::current().allDistricts();
  if (!m_failures.read(districts)) return false;
  m_districts = std::move(*districts);
  fillNames(*m_districtCombo, m_districts);
  m_districtListed = -1;
  return true;
}

void CCarManagerDlg::setStatus(long carCount) {
  m_status = "Base has " + std::to_string(carCount) + " cars";
  UpdateData(false);
}

void CCarManagerDlg::OnSelchangeDistrict() {
  listStations();
}

bool CCarManagerDlg::listStations() {
  registry::Result<std::vector<registry::Station>> stations =
      registry::current().stationsOf(selectedDistrictId());
  // Taken back before the box, which then stands over the window as it stays.
  if (!stations.ok()) {
    m_districtCombo->SetCurSel(m_districtListed);
    return m_failures.read(stations);
  }
  m_districtListed = m_districtCombo->GetCurSel();
  clearCarList();
  clearStations();
  m_stations = std::move(*stations);
  fillNames(*m_stationCombo, m_stations);
  return true;
}

void CCarManagerDlg::clearStations() {
  m_stationCombo->ResetContent();
  m_stations.clear();
  m_stationListed = -1;
}

void CCarManagerDlg::OnSelchangeStation() {
  listStationCars();
}

int CCarManagerDlg::selectedDistrictId() const {
  int selection = m_districtCombo->GetCurSel();
  return selection < 0 ? -1 : registry::firstIdNamed(m_districts, m_districtCombo->GetLBText(selection));
}

int CCarManagerDlg::selectedStationId() const {
  int selection = m_stationCombo->GetCurSel();
  return selection < 0 ? -1 : registry::firstIdNamed(m_stations, m_stationCombo->GetLBText(selection));
}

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
  const registry::Result<registry::Outcome> added = registry::current().addCar(typedCar());
  if (!added) return writeFailed(added.status());
  switch (*added) {
    case registry::Outcome::kDone:
      return carStored(m_number);
    case registry::Outcome::kNumberTaken:
      MessageBox(text::cp1251("Машина  таким номером уже есть"));
      return;
    case registry::Outcome::kStationGone:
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
