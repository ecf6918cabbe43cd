#pragma once
// The stations list: the stations of the district chosen in the combo, added,
// renamed and deleted; a deleted station takes its cars with it.

#include <string>

#include "store/row.h"
#include "ui/dialog.h"

class CStationsDlg : public ui::CDialog {
 public:
  CStationsDlg();

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnSelchangeDistrict();
  void OnSelchangeList();
  void OnAdd();
  void OnChange();
  void OnDelete();
  // Ids by the chosen entries' texts, since the controls sort; -1 for none.
  int selectedDistrictId() const;
  int selectedStationId() const;

 private:
  void showName(std::string name);
  // Shows the refusal and clears the edit when the name is listed already.
  bool refuseListed();
  void reloadStationRows();
  store::Row stationRow() const;
  // A store write returned false: say so and show the district's stations
  // as the file has them.
  void writeFailed();

  ui::ListBox* m_list = nullptr;
  ui::ComboBox* m_districtCombo = nullptr;
  std::string m_name;
  store::RowList m_districtRows;
  store::RowList m_stationRows;
};
