#include "windows/districts_dlg.h"

#include <utility>

#include "resources/ids.h"
#include "resources/resources.h"
#include "store/registry.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "windows/reference_list.h"
#include "windows/write_failure.h"

namespace refs = ids::refs;
namespace rl = reference_list;

CDistrictsDlg::CDistrictsDlg() : ui::CDialog(resources::dialog(ids::IDD_DISTRICTS)) {
  ui::MessageMap& map = messageMap();
  map.onSelChange(refs::List, [this] { OnSelchangeList(); });
  map.onClick(refs::Add, [this] { OnAdd(); });
  map.onClick(refs::Change, [this] { OnChange(); });
  map.onClick(refs::Delete, [this] { OnDelete(); });
  map.onClick(refs::Ok, [this] { OnOK(); });
}

void CDistrictsDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::CDialog::DoDataExchange(dx);
  ui::DDX_Control(dx, refs::List, m_list);
  ui::DDX_Text(dx, refs::Name, m_name);
  ui::DDV_MaxChars(dx, m_name, rl::fieldWidth(store::districtsTable(), "district"));
}

bool CDistrictsDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();
  // A table that cannot be made shows as an empty list; the first Add says so.
  store::Table districts(store::districtsTable().path());
  rl::ensure(districts, store::districtsTable());
  rl::fill(*m_list, rl::readAll(districts), "district");
  return true;
}

void CDistrictsDlg::showName(std::string name) {
  m_name = std::move(name);
  UpdateData(false);
}

bool CDistrictsDlg::refuseListed() {
  if (!rl::isListed(*m_list, m_name)) return false;
  MessageBox(text::cp1251("Такой район уже есть"), text::cp1251("Attention!"));
  showName("");
  return true;
}

void CDistrictsDlg::writeFailed() {
  reportWriteFailure(*this);
  rl::fill(*m_list, rl::readAll(store::Table(store::districtsTable().path())), "district");
}

void CDistrictsDlg::OnSelchangeList() {
  showName(m_list->GetText(m_list->GetCurSel()));
}

void CDistrictsDlg::OnAdd() {
  if (!UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table districts(store::districtsTable().path());
  if (!rl::ensure(districts, store::districtsTable()) ||
      !districts.append(rl::makeRow(store::districtsTable(), {{"district", m_name}})))
    return writeFailed();
  rl::addAndSelect(*m_list, m_name);
  showName("");
  m_list->SetFocus();
}

void CDistrictsDlg::OnChange() {
  int selection = m_list->GetCurSel();
  if (selection < 0 || !UpdateData(true) || m_name.empty() || refuseListed()) return;
  store::Table districts(store::districtsTable().path());
  if (!districts.exists()) return rl::reportMissingTable(*this);
  // Stations and cars refer to the district by id, which the update keeps.
  std::string oldName = m_list->GetText(selection);
  if (!districts.update(rl::makeRow(store::districtsTable(), {{"district", m_name}}), "district", oldName))
    return writeFailed();
  m_list->DeleteString(selection);
  rl::addAndSelect(*m_list, m_name);
  showName("");
  m_list->SetFocus();
}

void CDistrictsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  if (selection < 0) return;
  std::string name = m_list->GetText(selection);
  store::Table districts(store::districtsTable().path());
  if (!districts.exists()) return rl::reportMissingTable(*this);
  store::RowList found;
  districts.select(found, "district", name);
  if (found.empty()) {
    MessageBox(text::cp1251("Произошла ошибка: такого района нету"), text::cp1251("Attention!"));
    return;
  }
  std::string id = found.front().get("id");

  store::Table stations(store::stationsTable().path());
  if (!rl::ensure(stations, store::stationsTable())) return writeFailed();
  store::RowList itsStations;
  stations.select(itsStations, "sid", id);
  if (!itsStations.empty() && MessageBox(text::cp1251("Вы действительно хотите удалить этот район?"),
                                         text::cp1251("Attention!"), ui::Buttons::YesNo) != ui::IDYES)
    return;

  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  // Each step only after the one before it held, so a district never goes
  // while its stations stay behind.
  if (!stations.remove("sid", id) || !districts.remove("district", name)) return writeFailed();
  store::Table cars(store::carsTable().path());
  if (cars.exists() && !cars.remove("did", id)) return writeFailed();
}
