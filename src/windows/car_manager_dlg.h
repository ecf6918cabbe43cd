#pragma once
// The main window: district and station pickers, the car list of the chosen
// station, the car editing buttons and the menu that runs the other windows.

#include <functional>
#include <string>
#include <vector>

#include "registry/records.h"
#include "registry/registry.h"
#include "registry/status.h"
#include "ui/dialog.h"
#include "windows/failure_boxes.h"
#include "windows/live_refresh.h"

class CCarManagerDlg : public ui::CDialog {
 public:
  CCarManagerDlg();

  // The About box belongs to the application, which sets it here.
  void setAboutBox(std::function<void()> show) { m_showAbout = std::move(show); }

 protected:
  void DoDataExchange(ui::CDataExchange& dx) override;
  bool OnInitDialog() override;

  // Each reads its table again and fills its combo; when the read fails,
  // says so and leaves the combo as it was.
  bool fillModelCombo();
  bool fillDistrictCombo();
  void OnSelchangeDistrict();
  void OnSelchangeStation();
  int selectedDistrictId() const;
  int selectedStationId() const;

  // The car list and the status line, read from the cars table again; when
  // the table is missing or cannot be read, the screen stays as it was, and
  // a read that failed is told. The cars listed are those of the selected
  // station (every car when no station is selected), every car, or none.
  // False when a read failed.
  bool listStationCars();
  bool listAllCars();
  bool showCarCountOnly();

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
  void setStatus(long carCount);
  // Runs `change` on the car list, then sorts the list again as the user
  // last chose by a heading: the sort and its arrow outlive every reload.
  void keepingSort(const std::function<void()>& change);
  void clearCarList();
  void clearStations();
  // The district step: the selected district's stations in the station
  // combo, the car list empty. When they cannot be read, the district
  // whose stations are listed is selected again and nothing else changes;
  // false then.
  bool listStations();
  // The cars listed as `which` says (of the selected station, every car,
  // none) in place of the list's, and the count on the status line; when
  // the cars table is missing, or it or they cannot be read, the screen
  // stays as it was (false for a failed read), the station whose cars are
  // listed selected again.
  bool relistCars(registry::CarsListed which);
  void showCars(std::vector<registry::Car> cars);
  // The selected car nearest the top of the list as the user sees it,
  // sorted or not; -1 for none.
  int topmostSelectedCar() const;
  // Selects the station combo's entries of that text in turn, listing each
  // one's cars: the scan goes on past a match, and stops at a read that
  // fails.
  bool reselectStation(const std::string& station);
  // The districts and their stations read again, and the district and
  // station of these texts selected again as the user's choices would: every
  // district entry of the text, and in each the station entries of theirs.
  void reloadPlaces(const std::string& district, const std::string& station);
  // Shows `message` (caption "Attention") unless `ok`; returns `ok`.
  bool require(bool ok, const char* message);
  // Whether the cars table is there to change; when it is not, says "База
  // не существует", and when it cannot be read, that the change was not
  // made.
  bool requireCarsTable();
  // The car as the controls give it.
  registry::Car typedCar() const;
  // After the car of that number was stored: the list shows it, the edits
  // empty and the list takes the focus.
  void carStored(const std::string& number);
  // After `car` was added and the registry holds `carCount` cars (-1: not
  // known): the car on top of the list, as a reading of the list would put
  // it, without reading the station's cars again. What other workstations
  // changed meanwhile comes with the next live reading.
  void carAdded(registry::Car car, long carCount);
  // The edits empty and the list's focus after a car was stored, and the
  // car selected and in view when the list is sorted.
  void showStored(const std::string& number);
  // After a write failed, or its outcome is unknown: say so, then show
  // what the registry holds, keeping what the user typed.
  void writeFailed(const registry::Status& failure);
  // The store refused a car whose station is not there in its district:
  // none was chosen, or another program deleted the station (or its
  // district) or moved it to another district since the combos were
  // filled. Says which is gone, and shows the districts and stations as the
  // files hold them, keeping what was typed.
  void stationGone();

  // Four times a second: what another program changed, read and shown
  // (car_manager_live.cpp).
  void OnLiveTick();
  // The lists read again, keeping what the operator chose, selected and
  // typed; when a read fails, nothing changes and false.
  bool readAgain();
  // The car list as `cars`, the cars selected before selected again.
  void relistKeepingSelection(std::vector<registry::Car> cars);
  // The status line says the registry cannot be asked, until it can.
  void showRegistryLost(const registry::Status& failure);
  // The status line shows `text` (Windows-1251), the other edits untouched.
  void showRegistryState(const std::string& text);

  ui::ComboBox* m_modelCombo = nullptr;
  ui::ComboBox* m_stationCombo = nullptr;
  ui::ComboBox* m_districtCombo = nullptr;
  std::string m_number;
  std::string m_owner;
  std::string m_status;
  const ui::IconImage* m_hIcon;
  ui::ListView* m_carList = nullptr;
  std::vector<registry::District> m_districts;
  std::vector<registry::Model> m_models;
  std::vector<registry::Station> m_stations;
  // The combo entries whose stations and cars the window lists (-1 for
  // none): where a choice whose records cannot be read goes back to.
  int m_districtListed = -1;
  int m_stationListed = -1;
  std::function<void()> m_showAbout;
  FailureBoxes m_failures{*this};
  LiveRefresh m_live;
  bool m_readPending = false;  // a reading after a change failed
};
