#pragma once
// The stations list: the stations of the district chosen in the combo, added,
// renamed and deleted; a deleted station takes its cars with it.

#include <string>
#include <vector>

#include "registry/records.h"
#include "windows/reference_list_dlg.h"

class CStationsDlg : public CReferenceListDlg {
 public:
  CStationsDlg();

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnSelchangeDistrict();
  void OnAdd() override;
  void districtGone() override;
  // A station is renamed by its id, in the chosen district.
  bool canChange() const override;
  registry::Result<registry::Outcome> rename(const std::string& oldName) override;
  void OnDelete() override;
  // The station list's rows are read again after a name is stored.
  void listStoredName() override;
  // The chosen district's stations, as the registry has them.
  bool reloadList() override;
  // The districts too: the chosen one kept by its id.
  bool readAgain() override;
  // Ids by the chosen entries' texts, since the controls sort; -1 for none.
  int selectedDistrictId() const;
  int selectedStationId() const;

 private:
  // The chosen district's stations; when they cannot be read, says so and
  // keeps the rows as they were (false).
  bool reloadStations();
  // The station as the edit and the district combo give it.
  registry::Station typedStation(int id) const;

  ui::ComboBox* m_districtCombo = nullptr;
  std::vector<registry::District> m_districts;
  std::vector<registry::Station> m_stations;
  // The district entry whose stations are listed: where a choice whose
  // stations cannot be read goes back to.
  int m_districtListed = -1;
};
