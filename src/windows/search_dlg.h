#pragma once
// The search dialog: finds cars by number, owner or model, in the main
// window's current district, at its current station, or anywhere.

#include <string>

#include "registry/schema.h"
#include "ui/dialog.h"
#include "windows/failure_boxes.h"

class CSearchDlg : public ui::CDialog {
 public:
  CSearchDlg();

  // The main window's current station and district (-1 for none), fixed
  // for the whole run.
  void SetCurrent(int stationId, int districtId);

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnSelchangeKind();
  void OnSearch();
  // Whether the table is there to search; when it cannot be read, says so.
  bool tableThere(const registry::TableSchema& table);

  ui::ComboBox* m_kind = nullptr;
  ui::ComboBox* m_place = nullptr;
  ui::Edit* m_ownerEdit = nullptr;
  ui::Edit* m_numberEdit = nullptr;
  ui::ComboBox* m_modelCombo = nullptr;
  ui::ListView* m_results = nullptr;
  std::string m_status;
  int m_districtId = -1;
  int m_stationId = -1;
  FailureBoxes m_failures{*this};
};
