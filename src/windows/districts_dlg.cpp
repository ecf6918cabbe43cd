/*
 * Fills in the district side of a reference list dialog: which table and field it edits, and how a
 * district is listed, added, renamed and deleted. Each operation goes to the current registry, and
 * a failed write ends in the inherited writeFailed. Deleting takes the most steps, since stations
 * may still belong to the district.
 */
#include "windows/districts_dlg.h"

#include <optional>
#include <string>

#include "registry/registry.h"
#include "resources/ids.h"
#include "text/cp1251.h"
#include "windows/reference_list.h"

namespace rl = reference_list;

CDistrictsDlg::CDistrictsDlg()
    : CReferenceListDlg(ids::IDD_DISTRICTS, registry::districtsTable(), registry::field::kDistrict,
                        "Такой район уже есть", "Attention!") {}

bool CDistrictsDlg::reloadList() {
  return listNames(registry::current().allDistricts());
}

// UpdateData must run first, as m_name is tested and stored after it; an empty name ends the add
// silently.
void CDistrictsDlg::OnAdd() {
  if (!UpdateData(true) || m_name.empty() || refuseListed()) return;
  const registry::Status added = registry::current().addDistrict(m_name);
  if (!added) return writeFailed(added);
  listStoredName();
}

// Takes the new name from m_name without reading the edit itself, so the caller must have filled
// it.
registry::Result<registry::Outcome> CDistrictsDlg::rename(const std::string& oldName) {
  return registry::current().renameDistrict(oldName, m_name);
}

void CDistrictsDlg::OnDelete() {
  int selection = m_list->GetCurSel();
  if (selection < 0) return;
  std::string name = m_list->GetText(selection);
  if (!requireTable()) return;
  // A district that cannot be looked up is not taken for one that is gone,
  // nor one whose stations cannot be read for one without stations: the
  // delete is not made, and the box says why.
  const registry::Result<std::optional<registry::District>> named =
      registry::current().firstDistrictNamed(name);
  if (!named.ok()) return writeFailed(named.status());
  if (!*named) {
    MessageBox(text::cp1251("Произошла ошибка: такого района нету"), text::cp1251("Attention!"));
    return;
  }
  // Refers into `named`, which outlives the delete below.
  const registry::District& district = **named;

  // Comes before the station lookup; a failure here leaves list and district untouched.
  const registry::Status stationsReady = registry::current().ensureTable(registry::stationsTable());
  if (!stationsReady) return writeFailed(stationsReady);
  const registry::Result<bool> hasStations = registry::current().anyStationOf(district.id);
  if (!hasStations.ok()) return writeFailed(hasStations.status());
  // A district without stations goes unasked; otherwise any answer but Yes keeps it.
  if (*hasStations && MessageBox(text::cp1251("Вы действительно хотите удалить этот район?"),
                                 text::cp1251("Attention!"), ui::Buttons::kYesNo) != ui::kIdYes)
    return;

  m_list->DeleteString(selection);
  showName(rl::selectAfterDelete(*m_list, selection));
  const registry::Status deleted = registry::current().deleteDistrict(district);
  if (!deleted) return writeFailed(deleted);
}
