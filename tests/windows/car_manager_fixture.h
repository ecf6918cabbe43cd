#pragma once
// The main window opened on a scratch registry, driven through the headless
// backend, with a small registry most tests share. MainWindowTest is on the
// folder; OnEachBackend<MainWindowTest> on each backend in turn.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "support/registry_fixture.h"
#include "ui/backend.h"
#include "ui/headless/headless.h"
#include "ui/list_view.h"
#include "windows/car_manager_dlg.h"

namespace car_manager_test {

namespace m = ids::main;

// Opens the step functions for the few tests that call them directly.
class Window : public CCarManagerDlg {
 public:
  using CCarManagerDlg::listAllCars;
  using CCarManagerDlg::showCarCountOnly;
};

// Districts "Центр" (0) and "Север" (1); "Центр" has the stations "Депо" (0)
// and "Вокзал" (1), "Север" has "Порт" (2). Cars, in file order: A1 and B2 at
// "Депо", C3 at "Вокзал", D4 at "Порт".
inline void writeRegistry() {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}, {{"district", "Север"}}});
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}},
                                             {{"station", "Вокзал"}, {"sid", "0"}},
                                             {{"station", "Порт"}, {"sid", "1"}}});
  fixture::write(registry::modelsTable(), {{{"model", "Volvo"}}, {{"model", "Лада"}}, {{"model", "Audi"}}});
  fixture::write(registry::carsTable(),
                 {{{"model", "Volvo"}, {"number", "A1"}, {"owner", "Иванов"}, {"cid", "0"}, {"did", "0"}},
                  {{"model", "Лада"}, {"number", "B2"}, {"owner", "Петров"}, {"cid", "0"}, {"did", "0"}},
                  {{"model", "Audi"}, {"number", "C3"}, {"owner", "Сидоров"}, {"cid", "1"}, {"did", "0"}},
                  {{"model", "Volvo"}, {"number", "D4"}, {"owner", "Козлов"}, {"cid", "2"}, {"did", "1"}}});
}

class MainWindowTest : public ::testing::Test {
 protected:
  explicit MainWindowTest(fixture::Backend backend = fixture::Backend::kFolder) : dir(backend) {}

  // Initialises the window as its modal run would, without a loop.
  void open() {
    window = std::make_unique<Window>();
    session.open(*window);
    user = std::make_unique<ui::headless::User>(*window);
  }

  // Chooses a district and then one of its stations, as the user does.
  void chooseStation(const std::string& district, const std::string& station) {
    ASSERT_TRUE(user->choose(m::District, district));
    ASSERT_TRUE(user->choose(m::Station, station));
  }

  // Every box shown so far as "caption: text", each checked to have an OK
  // button only; then forgotten.
  std::vector<std::string> boxes() {
    std::vector<std::string> shown;
    for (const auto& box : session.boxes()) {
      EXPECT_EQ(box.buttons, ui::Buttons::kOk) << box.text;
      EXPECT_EQ(box.owner, window.get()) << box.text;
      shown.push_back(box.caption + ": " + box.text);
    }
    session.clearBoxes();
    return shown;
  }

  // A box without a caption of its own carries the application's name.
  static std::string untitled(const std::string& text) { return ui::appName() + ": " + text; }

  std::vector<std::string> numbers() const {
    std::vector<std::string> out;
    for (const auto& row : user->rows(m::CarList)) out.push_back(row.at(0));
    return out;
  }

  // The car list as the user sees it: a heading clicked, the numbers in the
  // rows' order, rows selected by their place on screen.
  ui::ListView& carList() const { return static_cast<ui::ListView&>(*window->GetDlgItem(m::CarList)); }
  void clickHeading(int column) const { carList().userSortBy(column); }
  std::vector<std::string> shownNumbers() const {
    std::vector<std::string> out;
    for (int row = 0; row < carList().GetItemCount(); ++row)
      out.push_back(carList().GetItemText(carList().itemAt(row), 0));
    return out;
  }
  std::vector<std::string> selectedNumbers() const {
    std::vector<std::string> out;
    for (int row = 0; row < carList().GetItemCount(); ++row)
      if (carList().isSelected(carList().itemAt(row)))
        out.push_back(carList().GetItemText(carList().itemAt(row), 0));
    return out;
  }
  void selectShown(const std::vector<int>& rows) const {
    std::vector<int> items;
    for (int row : rows) items.push_back(carList().itemAt(row));
    ASSERT_TRUE(user->selectRows(m::CarList, items));
  }

  fixture::WorkDir dir;
  ui::headless::Session session;
  std::unique_ptr<Window> window;
  std::unique_ptr<ui::headless::User> user;
};

}  // namespace car_manager_test
