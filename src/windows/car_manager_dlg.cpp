/*
 * Binds the main window's controls, menu commands and timer to handlers, builds the car list's
 * columns and fills the combos from the registry. Results of registry reads go through m_failures,
 * and a value is used only after its read succeeded. Each combo is refilled together with the
 * vector behind it, because ids are later looked up in that vector by the name the combo shows.
 * Choosing a district reads its stations first and replaces the station combo and clears the car
 * list only if that worked.
 */
#include "windows/car_manager_dlg.h"

#include <string>
#include <utility>
#include <vector>

#include "registry/registry.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "text/cp1251.h"
#include "windows/damaged_tables.h"
#include "windows/help.h"
#include "windows/name_list.h"

// The main window: its start, its combos and the district and station
// steps. The car list, the car editing and the reference dialogs run from
// it are in car_manager_list.cpp, car_manager_edit.cpp and
// car_manager_refs.cpp.

namespace {

// The status line's own limit; the edits take their fields' widths.
constexpr int kStatusChars = 50;

}  // namespace

CCarManagerDlg::CCarManagerDlg()
    : ui::CDialog(resources::dialog(ids::IDD_CARMANAGER), &resources::menu(ids::IDR_MENU)),
      m_hIcon(&resources::icon(ids::IDR_MAINFRAME)) {
  ui::MessageMap& map = messageMap();
  // The inner lambda copies the member pointer, since the map runs it long after this call's
  // parameter is gone.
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
  map.onTimer(LiveRefresh::kTimer, m_failures.quietly([this] { OnLiveTick(); }));
}

// Each length check directly follows the exchange of its own member, so it measures the text just
// exchanged.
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

// The fill functions dereference the combo pointers that DoDataExchange binds, so that exchange
// has to come before them.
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

  m_live.start(*this);
  fillModelCombo();
  fillDistrictCombo();
  reportDamagedTables(*this);

  const registry::Result<bool> cars = registry::current().exists(registry::carsTable());
  // A failed read and a missing cars table both end here with false, before any count; the value
  // is dereferenced only once the read is known to be good.
  if (!m_failures.read(cars) || !*cars) return false;
  // A count that cannot be read leaves the status line empty.
  const registry::Result<long> count = registry::current().carCount();
  if (m_failures.read(count)) setStatus(*count);
  return true;
}

void CCarManagerDlg::OnSysCommand(unsigned command) {
  // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
  // compares as 0xF060. The About id can match only if its own low four bits are zero.
  if ((command & 0xFFF0) == ids::IDM_ABOUTBOX)
    showAbout();
  else
    DefaultSysCommand(command);
}

void CCarManagerDlg::showAbout() {
  if (m_showAbout) m_showAbout();
}

// A failed read leaves the combo and m_models as they were, still matching each other.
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
  // No row of the new list has its stations shown yet, so there is none to go back to.
  m_districtListed = -1;
  return true;
}

void CCarManagerDlg::setStatus(long carCount) {
  m_status = "Base has " + std::to_string(carCount) + " cars";
  // False copies members to controls, and that covers the number and owner edits as well as the
  // status line.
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
    // If row 2 is listed and the user picks row 5, a failed read puts the combo back on row 2,
    // still matching the stations shown.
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

// Gives -1 without a selection. The lookup goes by the row's text, not its index, so two districts
// of the same name yield the same id.
int CCarManagerDlg::selectedDistrictId() const {
  int selection = m_districtCombo->GetCurSel();
  return selection < 0 ? -1 : registry::firstIdNamed(m_districts, m_districtCombo->GetLBText(selection));
}

int CCarManagerDlg::selectedStationId() const {
  int selection = m_stationCombo->GetCurSel();
  return selection < 0 ? -1 : registry::firstIdNamed(m_stations, m_stationCombo->GetLBText(selection));
}
