#include "app/registry_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "registry/folder_registry.h"
#include "registry/registry.h"
#include "resources/ids.h"
#include "text/cp1251.h"
#include "ui/headless/headless.h"

namespace {

using ui::headless::Session;
using ui::headless::User;

// The program reads `datas` of its working directory: each test runs in an
// empty folder of its own.
class RegistryApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name no other test took: creating the folder is the claim.
    std::random_device random;
    do {
      dir_ = std::filesystem::temp_directory_path() / ("carbook-app-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir_));
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // The next test's program starts on the default registry again.
  void TearDown() override {
    registry::use(std::make_unique<registry::FolderRegistry>("datas"));
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

TEST_F(RegistryApp, RunsTheMainWindowOnceAndReturnsFalse) {
  Session session;
  CRegistryApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(session.modalRuns(), std::vector<std::string>{"Carbook v 1.0"});
  // Nothing is created at start, not even the folder of the tables.
  EXPECT_FALSE(std::filesystem::exists("datas"));
}

TEST_F(RegistryApp, TheMainWindowWorksOnTheRegistryTheProgramWasGiven) {
  std::filesystem::create_directory("elsewhere");
  ASSERT_TRUE(registry::FolderRegistry("elsewhere").addDistrict(text::cp1251("Север")));
  Session session;
  std::vector<std::string> districts;
  session.onModal([&](User& main) { districts = main.entries(ids::main::District); });
  CRegistryApp app("elsewhere");
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(districts, std::vector<std::string>{"Север"});
  EXPECT_EQ(app.exitStatus(), 0);
  EXPECT_TRUE(session.boxes().empty());
}

// A server that is not there: one box with the reason, no window, and the
// program ends with status 1.
TEST_F(RegistryApp, ARegistryThatCannotBeOpenedIsToldAndNoWindowRuns) {
  Session session;
  CRegistryApp app("postgresql:///carbook?host=" + (std::filesystem::current_path() / "no-server").string());
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(session.modalRuns().empty());
  ASSERT_EQ(session.boxes().size(), 1u);
  EXPECT_EQ(session.boxes()[0].caption, "Attention");
  const std::string& text = session.boxes()[0].text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "Не удалось открыть базу");
  EXPECT_GT(text.size(), text.find('\n') + 1) << "no reason: " << text;
  EXPECT_EQ(app.exitStatus(), 1);
}

TEST_F(RegistryApp, AboutMenuOpensANewAboutBoxEachTime) {
  Session session;
  session.onModal([](User& main) {
    EXPECT_TRUE(main.menu(ids::ID_ABOUT));
    EXPECT_TRUE(main.menu(ids::ID_ABOUT));
    EXPECT_FALSE(main.ended());
    main.escape();
  });
  session.onModal([](User& about) { about.enter(); });
  session.onModal([](User& about) { about.escape(); });
  CRegistryApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(session.modalRuns(),
            (std::vector<std::string>{"Carbook v 1.0", "About Carbook", "About Carbook"}));
}

// Help from the menu, and F1 in the main window and in a window opened from
// it: the help file opens, or a box owned by that window says what is missing.
TEST_F(RegistryApp, HelpOpensTheHelpFileOrSaysWhatIsMissing) {
  struct Case {
    const char* name;
    bool file;
    bool viewer;
    std::string box;  // empty: opened, no box
  };
  const Case cases[] = {
      {"file and viewer", true, true, ""},
      {"no help file", false, true, "Не найден файл справки Help.chm"},
      {"no viewer", true, false, "Не найдена программа для просмотра справки Help.chm"},
  };
  std::filesystem::create_directory("datas");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("Help.chm");
    if (c.file) std::ofstream("Help.chm") << "ITSF";
    Session session;
    session.setViewer(c.viewer);
    session.onModal([](User& main) {
      EXPECT_TRUE(main.menu(ids::ID_HELP));
      main.pressF1();
      EXPECT_TRUE(main.menu(ids::ID_DISTRICTS));
      EXPECT_FALSE(main.ended());
      main.escape();
    });
    session.onModal([](User& districts) {
      districts.pressF1();
      EXPECT_FALSE(districts.ended());
      districts.escape();
    });
    CRegistryApp app;
    app.InitInstance();
    if (c.box.empty()) {
      EXPECT_EQ(session.opened(), std::vector<std::string>(3, "Help.chm"));
      EXPECT_TRUE(session.boxes().empty());
      continue;
    }
    EXPECT_TRUE(session.opened().empty());
    ASSERT_EQ(session.boxes().size(), 3u);
    for (const auto& box : session.boxes()) {
      EXPECT_EQ(box.text, c.box);
      EXPECT_EQ(box.caption, "Attention");
    }
    EXPECT_EQ(session.boxes()[0].owner, session.boxes()[1].owner);
    EXPECT_NE(session.boxes()[2].owner, session.boxes()[0].owner) << "the districts list owns its box";
  }
}

// F1 in each window the program has, each window opened as the operator
// opens it: every press opens the help, and none closes its window.
TEST_F(RegistryApp, F1OpensTheHelpInEveryWindow) {
  std::filesystem::create_directory("datas");
  std::ofstream("Help.chm") << "ITSF";
  Session session;
  session.setViewer(true);
  session.onModal([](User& main) {
    main.pressF1();
    EXPECT_TRUE(main.menu(ids::ID_DISTRICTS));
    EXPECT_TRUE(main.menu(ids::ID_STATIONS));
    EXPECT_TRUE(main.menu(ids::ID_MODELS));
    EXPECT_TRUE(main.click(ids::main::Find));
    EXPECT_TRUE(main.menu(ids::ID_ABOUT));
    EXPECT_FALSE(main.ended());
    main.escape();
  });
  // The stations list needs a district to open on: the districts list adds one.
  session.onModal([](User& districts) {
    EXPECT_TRUE(districts.type(ids::refs::Name, "Центр"));
    EXPECT_TRUE(districts.click(ids::refs::Add));
    districts.pressF1();
    EXPECT_FALSE(districts.ended());
    districts.escape();
  });
  for (int i = 0; i < 4; ++i) {
    session.onModal([](User& window) {
      window.pressF1();
      EXPECT_FALSE(window.ended());
      window.escape();
    });
  }
  CRegistryApp app;
  app.InitInstance();
  EXPECT_EQ(session.modalRuns(), (std::vector<std::string>{"Carbook v 1.0", "Districts' list", "Stations' list",
                                                           "Models' list", "Search", "About Carbook"}));
  EXPECT_TRUE(session.boxes().empty());
  EXPECT_EQ(session.opened(), std::vector<std::string>(6, "Help.chm"));
}

TEST_F(RegistryApp, EscapeAndEnterEndTheProgram) {
  for (bool enter : {false, true}) {
    Session session;
    bool ended = false;
    session.onModal([&](User& main) {
      if (enter) {
        main.focus(ids::main::Number);
        main.enter();
      } else {
        main.escape();
      }
      ended = main.ended();
    });
    CRegistryApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(ended) << (enter ? "Enter" : "Escape");
    EXPECT_EQ(session.modalRuns().size(), 1u);
  }
}

}  // namespace
