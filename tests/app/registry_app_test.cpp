#include "app/registry_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "ui/headless/headless.h"

namespace {

using ui::headless::Session;
using ui::headless::User;

// The program reads `datas` of its working directory: each test runs in an
// empty folder of its own.
class RegistryApp : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/carbook-app-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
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

TEST_F(RegistryApp, HelpAsksTheDesktopToOpenTheHelpFile) {
  Session session;
  session.onModal([](User& main) {
    EXPECT_TRUE(main.menu(ids::ID_HELP));
    EXPECT_FALSE(main.ended());
  });
  CRegistryApp app;
  app.InitInstance();
  EXPECT_EQ(session.opened(), std::vector<std::string>{"Help.chm"});
  // A missing help file is the desktop's to report.
  EXPECT_TRUE(session.boxes().empty());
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
