#pragma once
// The stations list: the stations of the district chosen in the combo, added,
// renamed and deleted; a deleted station takes its cars with it.

#include "store/row.h"
#include "windows/reference_list_dlg.h"

class CStationsDlg : public CReferenceListDlg {
 public:
  CStationsDlg();

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnSelchangeDistrict();
  void OnAdd() override;
  void OnChange() override;
  void OnDelete() override;
  // The chosen district's stations, as the file has them.
  void reloadList() override;
  // Ids by the chosen entries' texts, since the controls sort; -1 for none.
  int selectedDistrictId() const;
  int selectedStationId() const;

 private:
  void reloadStationRows();
  store::Row stationRow() const;

  ui::ComboBox* m_districtCombo = nullptr;
  store::RowList m_districtRows;
  store::RowList m_stationRows;
};
