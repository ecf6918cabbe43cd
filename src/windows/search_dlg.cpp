/*
 * Lets the user pick what to compare and where to look, then shows the matching cars in a grid.
 * OnInitDialog() fills the combos and creates the grid, OnSelchangeKind() enables the one input
 * that fits the kind, and OnSearch() checks the choices, runs a single registry query and fills
 * the grid. SetCurrent() supplies the ids that the two narrower places search by; until it is
 * called they are -1.
 */
#include "windows/search_dlg.h"

#include <string>
#include <vector>

#include "registry/registry.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "text/cp1251.h"

namespace {

// The values are entry indexes, compared directly with GetCurSel(), so they must follow the order
// in which OnInitDialog() adds the texts.
enum Kind { kByNumber = 0, kByOwner = 1, kByModel = 2 };
// Tied in the same way to the order of the place texts.
enum Place { kThisDistrict = 0, kThisStation = 1, kAnyPlace = 2 };

}  // namespace

CSearchDlg::CSearchDlg() : ui::CDialog(resources::dialog(ids::IDD_SEARCH)) {
  messageMap().onSelChange(ids::search::Kind, [this] { OnSelchangeKind(); });
  messageMap().onClick(ids::search::Run, m_failures.action([this] { OnSearch(); }));
}

void CSearchDlg::SetCurrent(int stationId, int districtId) {
  m_stationId = stationId;
  m_districtId = districtId;
}

void CSearchDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::CDialog::DoDataExchange(dx);
  ui::DDX_Control(dx, ids::search::Kind, m_kind);
  ui::DDX_Control(dx, ids::search::Place, m_place);
  ui::DDX_Control(dx, ids::search::Owner, m_ownerEdit);
  ui::DDX_Control(dx, ids::search::Number, m_numberEdit);
  ui::DDX_Control(dx, ids::search::Model, m_modelCombo);
  ui::DDX_Text(dx, ids::search::Count, m_status);
}

bool CSearchDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();

  // A table that cannot be made lists no models; one that cannot be read
  // is told.
  static_cast<void>(registry::current().ensureTable(registry::modelsTable()));
  const registry::Result<std::vector<registry::Model>> models = registry::current().allModels();
  // After a failed read the dialog still opens, with no models to choose, and searches by number
  // or owner remain possible.
  if (m_failures.read(models))
    for (const registry::Model& model : *models) m_modelCombo->AddString(model.name);

  for (const char* kind : {"By number", "By owner", "By model"}) m_kind->AddString(text::cp1251(kind));
  for (const char* place : {"This district", "This station", "Any place"})
    m_place->AddString(text::cp1251(place));

  m_results = CreateListView(ids::search::Results, ui::Rect{11, 95, 511, 245}, true);
  m_results->SetExtendedStyle(ui::kLvsExGridLines | ui::kLvsExFullRowSelect);
  // The column order fixes the cell indexes OnSearch() writes: 0 for the number up to 4 for the
  // district.
  const struct {
    const char* heading;
    int width;
  } columns[] = {{"Номер", 95}, {"Владелец", 100}, {"Марка", 100}, {"Стоянка", 100}, {"Район", 100}};
  int index = 0;
  for (const auto& column : columns)
    m_results->InsertColumn(index++, text::cp1251(column.heading), column.width);

  m_kind->SetCurSel(kByNumber);
  // The same state OnSelchangeKind() gives for kByNumber, set here directly to match the initial
  // choice.
  m_numberEdit->EnableWindow(true);
  m_ownerEdit->EnableWindow(false);
  m_modelCombo->EnableWindow(false);
  m_place->SetCurSel(kThisStation);
  return true;
}

bool CSearchDlg::tableThere(const registry::TableSchema& table) {
  const registry::Result<bool> there = registry::current().exists(table);
  // The result is dereferenced only after read() has found a value. A missing table yields false
  // without a box, and OnSearch() then ends with the old results still showing.
  return m_failures.read(there) && *there;
}

void CSearchDlg::OnSelchangeKind() {
  const int kind = m_kind->GetCurSel();
  // Without a chosen kind the inputs keep their present state.
  if (kind < 0) return;
  m_numberEdit->EnableWindow(kind == kByNumber);
  m_ownerEdit->EnableWindow(kind == kByOwner);
  m_modelCombo->EnableWindow(kind == kByModel);
}

void CSearchDlg::OnSearch() {
  const std::string caption = text::cp1251("Attention");
  if (!tableThere(registry::carsTable())) return;

  const int kind = m_kind->GetCurSel();
  if (kind < 0) {
    MessageBox(text::cp1251("Вы не указали тип поиска"), caption);
    return;
  }
  // The field the search compares.
  registry::SearchField field = registry::SearchField::kModel;
  std::string wanted;
  if (kind == kByModel) {
    const int model = m_modelCombo->GetCurSel();
    if (model < 0) {
      MessageBox(text::cp1251("Вы ничего не выбрали"), caption);
      return;
    }
    wanted = m_modelCombo->GetLBText(model);
  } else {
    field = kind == kByNumber ? registry::SearchField::kNumber : registry::SearchField::kOwner;
    // Cut to what the field holds, as the stored value was.
    const char* fieldName = kind == kByNumber ? registry::field::kNumber : registry::field::kOwner;
    const auto width = static_cast<std::size_t>(registry::carsTable().width(fieldName));
    // With a width of 4, "ABCDE" is searched as "ABCD"; a shorter text passes whole.
    wanted = (kind == kByNumber ? m_numberEdit : m_ownerEdit)->GetWindowText().substr(0, width);
    if (wanted.empty()) {
      MessageBox(text::cp1251("Вы ничего не ввели"), caption);
      return;
    }
  }

  // Asked only once the input is complete, so a forgotten choice or empty field is reported before
  // these two tables are looked up.
  if (!tableThere(registry::stationsTable()) || !tableThere(registry::districtsTable())) return;

  registry::SearchPlace place = registry::SearchPlace::kAnywhere;
  // Stays -1 for a search anywhere, which names no record.
  int placeId = -1;
  switch (m_place->GetCurSel()) {
    case kThisDistrict:
      place = registry::SearchPlace::kDistrict;
      placeId = m_districtId;
      break;
    case kThisStation:
      place = registry::SearchPlace::kStation;
      placeId = m_stationId;
      break;
    case kAnyPlace:
      break;
    // Reached when no place is selected, as GetCurSel() is then negative.
    default:
      MessageBox(text::cp1251("Вы не указали место поиска"), caption);
      return;
  }

  // One read, so that a distant server answers in one round trip. A read
  // that fails leaves the results and the count as they were: no search is
  // taken for one that found nothing.
  const registry::Result<std::vector<registry::FoundCar>> cars =
      registry::current().findCars(place, placeId, field, wanted);
  if (!m_failures.read(cars)) return;
  m_results->DeleteAllItems();
  for (const registry::FoundCar& found : *cars) {
    // Newest found on top: the list reads in reverse file order. A car
    // whose station or district record is gone has that cell empty.
    const int item = m_results->InsertItem(0, found.car.number);
    m_results->SetItemText(item, 1, found.car.owner);
    m_results->SetItemText(item, 2, found.car.model);
    m_results->SetItemText(item, 3, found.station);
    m_results->SetItemText(item, 4, found.district);
  }
  m_status = std::to_string(cars->size()) + text::cp1251(" cars finded");
  // Carries m_status to the count field through DoDataExchange(); the combos and edits are bound
  // there as controls only, so what the user entered is untouched.
  UpdateData(false);
}
