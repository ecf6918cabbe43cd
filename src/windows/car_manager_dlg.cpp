#include "windows/car_manager_dlg.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "registry/schema.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "windows/districts_dlg.h"
#include "windows/help.h"
#include "windows/models_dlg.h"
#include "windows/search_dlg.h"
#include "windows/stations_dlg.h"
#include "windows/write_failure.h"

namespace {

constexpr int kMaxChars = 50;

// Reloads a whole reference table into its rows and its combo; a missing
// table leaves both empty and is not created.
void fillCombo(ui::ComboBox& combo, store::RowList& rows, const registry::TableSchema& schema,
               const char* nameField) {
  combo.ResetContent();
  rows.clear();
  store::Table table(schema.path());
  if (!table.exists()) return;
  table.selectContaining(rows, "id", "");
  for (const store::Row& row : rows) combo.AddString(row.get(nameField));
}

// The combo is sorted, so its selection is mapped to a row by text: the
// first row in file order with that name wins.
int selectedId(const ui::ComboBox& combo, const store::RowList& rows, const char* nameField) {
  int selection = combo.GetCurSel();
  if (selection < 0) return -1;
  std::string name = combo.GetLBText(selection);
  for (const store::Row& row : rows)
    if (row.get(nameField) == name) return std::atoi(row.get("id").c_str());
  return -1;
}

int carFieldWidth(const std::string& name) {
  for (const store::FieldDef& field : registry::carsTable().fields)
    if (field.name == name) return field.width;
  return 0;
}

std::string selectedText(const ui::ComboBox& combo) {
  int selection = combo.GetCurSel();
  return selection < 0 ? std::string() : combo.GetLBText(selection);
}

}  // namespace

CCarManagerDlg::CCarManagerDlg()
    : ui::CDialog(resources::dialog(ids::IDD_CARMANAGER), &resources::menu(ids::IDR_MENU)),
      m_hIcon(&resources::icon(ids::IDR_MAINFRAME)) {
  ui::MessageMap& map = messageMap();
  map.onSelChange(ids::main::District, [this] { OnSelchangeDistrict(); });
  map.onSelChange(ids::main::Station, [this] { OnSelchangeStation(); });
  map.onClick(ids::main::Add, [this] { OnAdd(); });
  map.onClick(ids::main::Change, [this] { OnChange(); });
  map.onClick(ids::main::Delete, [this] { OnDelete(); });
  map.onClick(ids::main::Find, [this] { OnFind(); });
  map.onCommand(ids::ID_MODELS, [this] { OnModels(); });
  map.onCommand(ids::ID_DISTRICTS, [this] { OnDistricts(); });
  map.onCommand(ids::ID_STATIONS, [this] { OnStations(); });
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
  ui::DDV_MaxChars(dx, m_number, kMaxChars);
  ui::DDX_Text(dx, ids::main::Owner, m_owner);
  ui::DDV_MaxChars(dx, m_owner, kMaxChars);
  ui::DDX_Text(dx, ids::main::Status, m_status);
  ui::DDV_MaxChars(dx, m_status, kMaxChars);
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

  store::Table cars(registry::carsTable().path());
  if (!cars.exists()) return false;
  setStatus(cars);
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

void CCarManagerDlg::fillModelCombo() {
  fillCombo(*m_modelCombo, m_modelRows, registry::modelsTable(), "model");
}

void CCarManagerDlg::fillDistrictCombo() {
  fillCombo(*m_districtCombo, m_districtRows, registry::districtsTable(), "district");
}

void CCarManagerDlg::setStatus(const store::Table& cars) {
  m_status = "Base has " + std::to_string(cars.recordCount()) + " cars";
  UpdateData(false);
}

void CCarManagerDlg::OnSelchangeDistrict() {
  m_carList->DeleteAllItems();
  m_stationCombo->ResetContent();
  m_stationRows.clear();
  store::Table stations(registry::stationsTable().path());
  if (!stations.exists()) return;
  stations.select(m_stationRows, "sid", std::to_string(selectedDistrictId()));
  for (const store::Row& row : m_stationRows) m_stationCombo->AddString(row.get("station"));
}

void CCarManagerDlg::OnSelchangeStation() {
  loadCarList(selectedStationId());
}

int CCarManagerDlg::selectedDistrictId() const {
  return selectedId(*m_districtCombo, m_districtRows, "district");
}

int CCarManagerDlg::selectedStationId() const {
  return selectedId(*m_stationCombo, m_stationRows, "station");
}

void CCarManagerDlg::loadCarList(int stationId) {
  m_carRows.clear();
  store::Table cars(registry::carsTable().path());
  if (!cars.exists()) return;
  m_carList->DeleteAllItems();
  setStatus(cars);
  if (stationId < -1) return;
  if (stationId == -1)
    cars.selectContaining(m_carRows, "cid", "");
  else
    cars.select(m_carRows, "cid", std::to_string(stationId));
  // Newest first: each car goes on top of the ones before it.
  for (const store::Row& row : m_carRows) {
    m_carList->InsertItem(0, row.get("number"));
    m_carList->SetItemText(0, 1, row.get("owner"));
    m_carList->SetItemText(0, 2, row.get("model"));
  }
}

bool CCarManagerDlg::require(bool ok, const char* message) {
  if (!ok) MessageBox(text::cp1251(message), text::cp1251("Attention"));
  return ok;
}

store::Row CCarManagerDlg::carRow() const {
  const std::pair<const char*, std::string> values[] = {
      {"model", selectedText(*m_modelCombo)},
      {"number", m_number},
      {"owner", m_owner},
      {"cid", std::to_string(selectedStationId())},
      {"did", std::to_string(selectedDistrictId())},
  };
  store::Row row;
  for (const auto& [name, value] : values) row.add(name, carFieldWidth(name)).setValue(value);
  return row;
}

void CCarManagerDlg::writeFailed() {
  reportWriteFailure(*this);
  UpdateData(true);
  loadCarList(selectedStationId());
}

void CCarManagerDlg::OnAdd() {
  if (!require(m_districtCombo->GetCurSel() >= 0, "Вы не указали район") ||
      !require(m_stationCombo->GetCurSel() >= 0, "Вы не указали стоянку") ||
      !require(m_modelCombo->GetCurSel() >= 0, "Вы не указали модель") || !UpdateData(true) ||
      !require(!m_number.empty(), "Вы не указали номер") ||
      !require(!m_owner.empty(), "Вы не указали владельца"))
    return;

  store::Table cars(registry::carsTable().path());
  if (!cars.exists() && !cars.create(registry::carsTable().fields)) return writeFailed();
  // Numbers are unique over the whole table, whatever the station.
  store::RowList sameNumber;
  cars.select(sameNumber, "number", m_number);
  if (!sameNumber.empty()) {
    MessageBox(text::cp1251("Машина  таким номером уже есть"));
    return;
  }
  if (!cars.append(carRow())) return writeFailed();

  loadCarList(selectedStationId());
  m_number.clear();
  m_owner.clear();
  UpdateData(false);
  m_carList->SetFocus();
}

void CCarManagerDlg::OnChange() {
  // The district and station are checked too: the changed car takes their ids.
  if (!require(m_modelCombo->GetCurSel() >= 0, "Вы не указали модель") ||
      !require(m_districtCombo->GetCurSel() >= 0, "Вы не указали район") ||
      !require(m_stationCombo->GetCurSel() >= 0, "Вы не указали стоянку") || !UpdateData(true) ||
      !require(!m_number.empty(), "Вы не указали номер") ||
      !require(!m_owner.empty(), "Вы не указали владельца"))
    return;

  store::Table cars(registry::carsTable().path());
  if (!require(cars.exists(), "База не существует")) return;
  int item = m_carList->GetNextSelected(-1);
  if (!require(item >= 0, "Вы ничего не выбрали")) return;

  std::string oldNumber = m_carList->GetItemText(item, 0);
  store::RowList sameNumber;
  cars.select(sameNumber, "number", m_number);
  if (!sameNumber.empty() && oldNumber != m_number) {
    MessageBox(text::cp1251("Машина c таким номером уже есть"));
    m_number.clear();
    UpdateData(false);
    return;
  }
  if (!cars.update(carRow(), "number", oldNumber)) return writeFailed();

  loadCarList(selectedStationId());
  m_number.clear();
  m_owner.clear();
  UpdateData(false);
  m_carList->SetFocus();
}

void CCarManagerDlg::OnDelete() {
  store::Table cars(registry::carsTable().path());
  if (!require(cars.exists(), "База не существует")) return;
  if (!require(m_carList->GetNextSelected(-1) >= 0, "Вы ничего не выбрали")) return;
  // Every chosen car in one pass over the table: a thousand cars cost one
  // rewrite, not a thousand, and a failed pass removes none of them.
  std::vector<std::string> numbers;
  for (int item = m_carList->GetNextSelected(-1); item >= 0; item = m_carList->GetNextSelected(item))
    numbers.push_back(m_carList->GetItemText(item, 0));
  if (!cars.removeAny("number", numbers)) return writeFailed();
  loadCarList(selectedStationId());
}

void CCarManagerDlg::OnModels() {
  CModelsDlg().DoModal();
  fillModelCombo();
}

void CCarManagerDlg::OnDistricts() {
  std::string district, station;
  if (m_districtCombo->GetCurSel() >= 0) {
    district = selectedText(*m_districtCombo);
    station = selectedText(*m_stationCombo);
  }
  CDistrictsDlg().DoModal();

  m_carList->DeleteAllItems();
  fillDistrictCombo();
  m_stationCombo->ResetContent();
  // Every match is selected in turn; the scans go on past a match.
  for (int i = 0; i < static_cast<int>(m_districtRows.size()); ++i) {
    if (m_districtCombo->GetLBText(i) != district) continue;
    m_districtCombo->SetCurSel(i);
    OnSelchangeDistrict();
    for (int j = 0; j < static_cast<int>(m_stationRows.size()); ++j) {
      if (m_stationCombo->GetLBText(j) != station) continue;
      m_stationCombo->SetCurSel(j);
      OnSelchangeStation();
    }
  }
  if (m_districtRows.empty()) loadCarList(-2);
}

void CCarManagerDlg::OnStations() {
  std::string station = selectedText(*m_stationCombo);
  CStationsDlg().DoModal();

  m_carList->DeleteAllItems();
  m_stationCombo->ResetContent();
  OnSelchangeDistrict();
  for (int j = 0; j < static_cast<int>(m_stationRows.size()); ++j) {
    if (m_stationCombo->GetLBText(j) != station) continue;
    m_stationCombo->SetCurSel(j);
    OnSelchangeStation();
  }
  if (m_stationRows.empty()) loadCarList(-2);
}

void CCarManagerDlg::OnFind() {
  CSearchDlg search;
  search.SetCurrent(selectedStationId(), selectedDistrictId());
  search.DoModal();
}
