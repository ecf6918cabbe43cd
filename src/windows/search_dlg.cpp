#include "windows/search_dlg.h"

#include <unordered_map>

#include "registry/schema.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "store/table.h"
#include "text/cp1251.h"

namespace {

// Longest text a field of the cars table holds.
constexpr std::size_t kMaxInput = 50;

enum Kind { ByNumber = 0, ByOwner = 1, ByModel = 2 };
enum Place { ThisDistrict = 0, ThisStation = 1, AnyPlace = 2 };

// Record id -> `nameField` of the first record in file order with that id.
// Read once per search, so a search costs one scan of the table however
// many cars it finds.
std::unordered_map<std::string, std::string> namesById(const store::Table& table,
                                                       const std::string& nameField) {
  store::RowList rows;
  table.selectContaining(rows, "id", "");
  std::unordered_map<std::string, std::string> names;
  names.reserve(rows.size());
  for (const store::Row& row : rows) names.emplace(row.get("id"), row.get(nameField));
  return names;
}

void showName(ui::ListView& list, int item, int column,
              const std::unordered_map<std::string, std::string>& names, const std::string& id) {
  // A car whose station or district record is gone keeps the cell empty.
  auto found = names.find(id);
  if (found != names.end()) list.SetItemText(item, column, found->second);
}

}  // namespace

CSearchDlg::CSearchDlg() : ui::CDialog(resources::dialog(ids::IDD_SEARCH)) {
  messageMap().onSelChange(ids::search::Kind, [this] { OnSelchangeKind(); });
  messageMap().onClick(ids::search::Run, [this] { OnSearch(); });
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

  const registry::TableSchema& models = registry::modelsTable();
  store::Table modelTable(models.path());
  if (!modelTable.exists()) modelTable.create(models.fields);
  store::RowList rows;
  store::Table(models.path()).selectContaining(rows, "id", "");
  for (const store::Row& row : rows) m_modelCombo->AddString(row.get("model"));

  for (const char* kind : {"By number", "By owner", "By model"}) m_kind->AddString(text::cp1251(kind));
  for (const char* place : {"This district", "This station", "Any place"})
    m_place->AddString(text::cp1251(place));

  m_results = CreateListView(ids::search::Results, ui::Rect{11, 95, 511, 245}, true);
  m_results->SetExtendedStyle(ui::kLvsExGridLines | ui::kLvsExFullRowSelect);
  const struct {
    const char* heading;
    int width;
  } columns[] = {{"Номер", 95}, {"Владелец", 100}, {"Марка", 100}, {"Стоянка", 100}, {"Район", 100}};
  int index = 0;
  for (const auto& column : columns)
    m_results->InsertColumn(index++, text::cp1251(column.heading), column.width);

  m_kind->SetCurSel(ByNumber);
  m_numberEdit->EnableWindow(true);
  m_ownerEdit->EnableWindow(false);
  m_modelCombo->EnableWindow(false);
  m_place->SetCurSel(ThisStation);
  return true;
}

void CSearchDlg::OnSelchangeKind() {
  const int kind = m_kind->GetCurSel();
  if (kind < 0) return;
  m_numberEdit->EnableWindow(kind == ByNumber);
  m_ownerEdit->EnableWindow(kind == ByOwner);
  m_modelCombo->EnableWindow(kind == ByModel);
}

void CSearchDlg::OnSearch() {
  const std::string caption = text::cp1251("Attention");
  store::Table cars(registry::carsTable().path());
  if (!cars.exists()) return;

  const int kind = m_kind->GetCurSel();
  if (kind < 0) {
    MessageBox(text::cp1251("Вы не указали тип поиска"), caption);
    return;
  }
  std::string field;
  std::string wanted;
  if (kind == ByModel) {
    field = "model";
    const int model = m_modelCombo->GetCurSel();
    if (model < 0) {
      MessageBox(text::cp1251("Вы ничего не выбрали"), caption);
      return;
    }
    wanted = m_modelCombo->GetLBText(model);
  } else {
    field = kind == ByNumber ? "number" : "owner";
    wanted = (kind == ByNumber ? m_numberEdit : m_ownerEdit)->GetWindowText().substr(0, kMaxInput);
    if (wanted.empty()) {
      MessageBox(text::cp1251("Вы ничего не ввели"), caption);
      return;
    }
  }

  store::Table stations(registry::stationsTable().path());
  if (!stations.exists()) return;
  store::Table districts(registry::districtsTable().path());
  if (!districts.exists()) return;

  store::RowList candidates;
  switch (m_place->GetCurSel()) {
    case ThisDistrict:
      cars.select(candidates, "did", std::to_string(m_districtId));
      break;
    case ThisStation:
      cars.select(candidates, "cid", std::to_string(m_stationId));
      break;
    case AnyPlace:
      // Containment only narrows the candidates; the match below is exact.
      cars.selectContaining(candidates, field, wanted);
      break;
    default:
      MessageBox(text::cp1251("Вы не указали место поиска"), caption);
      return;
  }

  m_results->DeleteAllItems();
  const auto stationNames = namesById(stations, "station");
  const auto districtNames = namesById(districts, "district");
  int found = 0;
  for (const store::Row& car : candidates) {
    if (car.get(field) != wanted) continue;
    ++found;
    // Newest found on top: the list reads in reverse file order.
    const int item = m_results->InsertItem(0, car.get("number"));
    m_results->SetItemText(item, 1, car.get("owner"));
    m_results->SetItemText(item, 2, car.get("model"));
    showName(*m_results, item, 3, stationNames, car.get("cid"));
    showName(*m_results, item, 4, districtNames, car.get("did"));
  }
  m_status = std::to_string(found) + text::cp1251(" cars finded");
  UpdateData(false);
}
