/*
 * Runs the life of a reference list: the constructor wires the buttons and the timer,
 * OnInitDialog() fills the list, and later changes come from the user or from a tick that found
 * news. Derived classes supply the registry calls through reloadList(), rename(), OnAdd() and
 * OnDelete(). The typed name travels through m_name, which UpdateData(true) loads from the edit
 * and showName() writes back.
 */
#include "windows/reference_list_dlg.h"

#include <utility>

#include "registry/registry.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "text/cp1251.h"
#include "windows/kept_view.h"
#include "windows/reference_list.h"

namespace refs = ids::refs;
namespace rl = reference_list;

// The schema is held by reference and the field name by pointer, so both must outlive the dialog.
CReferenceListDlg::CReferenceListDlg(int dialogId, const registry::TableSchema& table, const char* nameField,
                                     const char* duplicate, const char* duplicateCaption)
    : ui::CDialog(resources::dialog(dialogId)),
      m_table(table),
      m_nameField(nameField),
      m_duplicate(text::cp1251(duplicate)),
      m_duplicateCaption(duplicateCaption ? text::cp1251(duplicateCaption) : std::string()) {
  ui::MessageMap& map = messageMap();
  map.onSelChange(refs::List, [this] { OnSelchangeList(); });
  map.onClick(refs::Add, m_failures.action([this] { OnAdd(); }));
  map.onClick(refs::Change, m_failures.action([this] { OnChange(); }));
  map.onClick(refs::Delete, m_failures.action([this] { OnDelete(); }));
  map.onClick(refs::Ok, [this] { OnOK(); });
  map.onTimer(LiveRefresh::kTimer, m_failures.quietly([this] {
    const LiveRefresh::Found found = m_live.poll();
    // Without a status line, a lost registry shows only as a list that
    // stays; when it is back, the list is read again.
    if (found == LiveRefresh::Found::kLost || (found == LiveRefresh::Found::kNothing && !m_readPending)) return;
    // A failed reading stays pending, so later ticks try again even when poll() finds nothing new.
    m_readPending = !readAgain();
  }));
}

void CReferenceListDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::CDialog::DoDataExchange(dx);
  ui::DDX_Control(dx, refs::List, m_list);
  ui::DDX_Text(dx, refs::Name, m_name);
  // The field's width: a longer name would be listed under a text that
  // matches no record.
  ui::DDV_MaxChars(dx, m_name, m_table.width(m_nameField));
}

bool CReferenceListDlg::OnInitDialog() {
  ui::CDialog::OnInitDialog();
  // Started before the list is read, so a change that lands between the two is still found by a
  // later tick.
  m_live.start(*this);
  // A table that cannot be made shows as an empty list; the first Add says so.
  static_cast<void>(registry::current().ensureTable(m_table));
  reloadList();
  return true;
}

bool CReferenceListDlg::readAgain() {
  const int selection = m_list->GetCurSel();
  // Copied now, because reloading empties the list box.
  const std::string selected = selection < 0 ? std::string() : m_list->GetText(selection);
  const kept_view::TopEntry top = kept_view::topEntry(*m_list);
  if (!reloadList()) return false;
  if (selection >= 0) kept_view::selectText(*m_list, selected);
  kept_view::scrollTo(*m_list, top);
  return true;
}

void CReferenceListDlg::OnSelchangeList() {
  showName(m_list->GetText(m_list->GetCurSel()));
}

void CReferenceListDlg::showName(std::string name) {
  m_name = std::move(name);
  UpdateData(false);
}

bool CReferenceListDlg::refuseListed() {
  // Looks at the entries shown, including the selected one, so Change from "lada" to "Lada" is
  // refused as well.
  if (!rl::isListed(*m_list, m_name)) return false;
  if (m_duplicateCaption.empty())
    MessageBox(m_duplicate);
  else
    MessageBox(m_duplicate, m_duplicateCaption);
  showName("");
  return true;
}

void CReferenceListDlg::OnChange() {
  int selection = m_list->GetCurSel();
  // The order matters: UpdateData(true) must load m_name before it is tested for being empty or
  // listed.
  if (selection < 0 || !canChange() || !UpdateData(true) || m_name.empty() || refuseListed()) return;
  const registry::Result<registry::Outcome> renamed = rename(m_list->GetText(selection));
  if (!renamed) return writeFailed(renamed.status());
  // A rename finds its table or says it is missing.
  if (*renamed == registry::Outcome::kMissingTable) return rl::reportMissingTable(*this);
  if (*renamed == registry::Outcome::kDistrictGone) return districtGone();
  // The old entry goes first, since adding the new name to a sorted list could shift this index.
  m_list->DeleteString(selection);
  listStoredName();
}

void CReferenceListDlg::listStoredName() {
  rl::addAndSelect(*m_list, m_name);
  showName("");
  m_list->SetFocus();
}

void CReferenceListDlg::writeFailed(const registry::Status& failure) {
  m_failures.writeFailed(failure);
  // The box just shown has set the told flag, so a reload that fails too adds no second box.
  reloadList();
}

bool CReferenceListDlg::requireTable() {
  const registry::Result<bool> there = registry::current().exists(m_table);
  if (!there.ok()) {
    // An unanswered question is handled like a failed write, with a box and a reload; a table
    // known to be missing gets only its own box.
    writeFailed(there.status());
    return false;
  }
  if (!*there) rl::reportMissingTable(*this);
  return *there;
}
