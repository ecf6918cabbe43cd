#pragma once
// What the districts, models and stations lists are alike in: a sorted list
// of names over one table, an edit for the name, and Add, Change, Delete and
// OK buttons.

#include <string>
#include <vector>

#include "registry/registry.h"
#include "registry/schema.h"
#include "ui/dialog.h"
#include "windows/failure_boxes.h"
#include "windows/live_refresh.h"
#include "windows/name_list.h"

class CReferenceListDlg : public ui::CDialog {
 protected:
  // `nameField` is the table's field the edit feeds; `duplicate` refuses a
  // name already listed, under `duplicateCaption` (UTF-8 texts; no caption:
  // the application name).
  CReferenceListDlg(int dialogId, const registry::TableSchema& table, const char* nameField,
                    const char* duplicate, const char* duplicateCaption);

  void DoDataExchange(ui::CDataExchange& dx) override;
  // Makes the table when it is missing and lists it.
  bool OnInitDialog() override;
  void OnSelchangeList();
  virtual void OnAdd() = 0;
  // Renames the selected entry's record to the name typed; the entry then
  // takes the new name.
  void OnChange();
  virtual void OnDelete() = 0;
  // Whether Change has a record to rename besides a selected entry.
  virtual bool canChange() const { return true; }
  // Stores the typed name for the record of the selected entry, listed as
  // `oldName`.
  virtual registry::Result<registry::Outcome> rename(const std::string& oldName) = 0;
  // A change named a district that is gone; only stations name one.
  virtual void districtGone() {}
  // Lists the entries as the registry has them; when they cannot be read,
  // says so and leaves the list as it was (false).
  virtual bool reloadList() = 0;
  template <class Record>
  bool listNames(const registry::Result<std::vector<Record>>& records) {
    if (!m_failures.read(records)) return false;
    fillNames(*m_list, *records);
    return true;
  }

  void showName(std::string name);
  // Shows the refusal and clears the edit when the name is listed already.
  bool refuseListed();
  // The name was stored: it joins the list selected, the edit empties and
  // the list takes the focus.
  virtual void listStoredName();
  // A write failed, or its outcome is unknown: say so and show the list as
  // the registry has it.
  void writeFailed(const registry::Status& failure);
  // Whether the list's table is there to change; when it is not, or cannot
  // be read, says so.
  bool requireTable();

  // What another program changed, read on the dialog's tick: the list as
  // the registry has it, the selected entry kept by its text (the name edit
  // is left as typed); false when a read failed.
  virtual bool readAgain();

  ui::ListBox* m_list = nullptr;
  std::string m_name;
  FailureBoxes m_failures{*this};
  LiveRefresh m_live;

 private:
  const registry::TableSchema& m_table;
  const char* m_nameField;
  std::string m_duplicate;
  std::string m_duplicateCaption;
  bool m_readPending = false;  // a reading after a change failed
};
