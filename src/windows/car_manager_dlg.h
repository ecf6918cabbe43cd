#pragma once
// The main window: district and station pickers, the car list of the chosen
// station, the car editing buttons and the menu that runs the other windows.

#include <functional>
#include <string>

#include "store/row.h"
#include "ui/dialog.h"

namespace store {
class Table;
}

class CCarManagerDlg : public ui::CDialog {
 public:
  CCarManagerDlg();

  // The About box belongs to the application, which sets it here.
  void setAboutBox(std::function<void()> show) { m_showAbout = std::move(show); }

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override;
  bool OnInitDialog() override;

  void fillModelCombo();
  void fillDistrictCombo();
  void OnSelchangeDistrict();
  void OnSelchangeStation();
  int selectedDistrictId() const;
  int selectedStationId() const;
  // A station id; -1 lists every car; below -1 only refreshes the status line.
  void loadCarList(int stationId);

  void OnAdd();
  void OnChange();
  void OnDelete();

  void OnModels();
  void OnDistricts();
  void OnStations();
  void OnFind();

 private:
  void OnSysCommand(unsigned command);
  void showAbout();
  void setStatus(const store::Table& cars);
  // Shows `message` (caption "Attention") unless `ok`; returns `ok`.
  bool require(bool ok, const char* message);
  store::Row carRow() const;
  // After a store write returned false: say so, then show what the files
  // hold, keeping what the user typed.
  void writeFailed();

  ui::ComboBox* m_modelCombo = nullptr;
  ui::ComboBox* m_stationCombo = nullptr;
  ui::ComboBox* m_districtCombo = nullptr;
  std::string m_number;
  std::string m_owner;
  std::string m_status;
  const ui::IconImage* m_hIcon;
  ui::ListView* m_carList = nullptr;
  store::RowList m_districtRows;
  store::RowList m_modelRows;
  store::RowList m_stationRows;
  store::RowList m_carRows;
  std::function<void()> m_showAbout;
};
