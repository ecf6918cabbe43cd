// The main window on a registry kept by a real PostgreSQL server, where
// the server's own faults can be made: a role that may only read, the
// server stopped in the middle of a session, and the connection lost while
// a change waits for the server's answer.

#include "car_manager_fixture.h"

#ifdef CARBOOK_SERVER_TESTS

#include <libpq-fe.h>

#include <chrono>
#include <thread>

#include "registry/location.h"
#include "support/test_server.h"

namespace car_manager_test {
namespace {

using Strings = std::vector<std::string>;

const std::string kNotSaved = "Attention: Не удалось сохранить изменения\n";
const std::string kMayNotBeSaved = "Attention: Изменения могли не сохраниться\n";
const std::string kNotRead = "Attention: Не удалось прочитать базу\n";

bool startsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

class ServerWindow : public MainWindowTest {
 protected:
  // The window on the registry at `uri`, opened as the program opens it.
  void openOn(const std::string& uri) {
    registry::use(valueOf(registry::open(uri)));
    open();
  }
  // Chooses the station "Депо" and types a new car, ready for Add.
  void typeNewCar() {
    chooseStation("Центр", "Депо");
    ASSERT_TRUE(user->choose(m::Model, "Volvo"));
    ASSERT_TRUE(user->type(m::Number, "X9"));
    ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  }
};

// District "Центр" with the station "Депо" and its car A1; the model Volvo.
void fill(const std::string& uri) {
  std::unique_ptr<registry::Registry> made = valueOf(registry::openForCreate(uri));
  ASSERT_TRUE(isDone(made->create()));
  ASSERT_TRUE(isDone(made->addDistrict(fixture::cp("Центр"))));
  ASSERT_EQ(made->addStation({-1, fixture::cp("Депо"), 0}), registry::Outcome::kDone);
  ASSERT_TRUE(isDone(made->addModel("Volvo")));
  ASSERT_EQ(made->addCar({-1, "Volvo", "A1", fixture::cp("Иванов"), 0, 0}), registry::Outcome::kDone);
}

// A viewer browses everything; each change is refused with the server's
// reason, and the window shows what the server holds.
TEST_F(ServerWindow, ARoleThatMayOnlyReadBrowsesAndEveryChangeIsRefusedWithTheServersReason) {
  fixture::WorkDir onServer(fixture::Backend::kServer);
  writeRegistry();
  const std::string uri = onServer.database();
  const fixture::Role viewer = fixture::createRole(uri, "viewer");
  fixture::grantReadOnly(uri, viewer);
  openOn(viewer.uri);
  EXPECT_TRUE(boxes().empty());
  chooseStation("Центр", "Депо");
  EXPECT_EQ(numbers(), (Strings{"B2", "A1"}));

  ASSERT_TRUE(user->choose(m::Model, "Volvo"));
  ASSERT_TRUE(user->type(m::Number, "X9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  ASSERT_TRUE(user->selectRows(m::CarList, {0}));
  ASSERT_TRUE(user->click(m::Delete));
  const Strings refused = boxes();
  ASSERT_EQ(refused.size(), 2u);
  for (const std::string& box : refused) {
    EXPECT_TRUE(startsWith(box, kNotSaved)) << box;
    EXPECT_NE(box.find("permission denied"), std::string::npos) << box;
  }
  EXPECT_EQ(numbers(), (Strings{"B2", "A1"}));
  EXPECT_EQ(user->text(m::Number), "X9");

  // A reference list refuses alike, in its own box.
  session.onModal([](ui::headless::User& districts) {
    ASSERT_TRUE(districts.type(ids::refs::Name, "Запад"));
    ASSERT_TRUE(districts.click(ids::refs::Add));
    EXPECT_EQ(districts.entries(ids::refs::List), (Strings{"Север", "Центр"}));
  });
  ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
  ASSERT_EQ(session.boxes().size(), 1u);
  EXPECT_TRUE(startsWith(session.boxes()[0].text, "Не удалось сохранить изменения\n"))
      << session.boxes()[0].text;
  session.clearBoxes();
  // Read back as the registry's owner: a whole read holds the tables.
  registry::use(valueOf(registry::open(uri)));
  EXPECT_EQ(fixture::read(registry::districtsTable()).size(), 2u);
  EXPECT_EQ(fixture::read(registry::carsTable()).size(), 4u);
}

// The server stopped while the window is open: a read and a change each say
// why in one box and leave the window as it was; started again, the next
// change is made on a new connection.
TEST_F(ServerWindow, AStoppedServerIsToldOnceAndTheNextChangeAfterItsStartIsMade) {
  fixture::PrivateServer server;
  const std::string uri = server.freshDatabase();
  fill(uri);
  openOn(uri);
  typeNewCar();
  server.stop();

  ASSERT_TRUE(user->choose(m::Station, "Депо"));
  Strings shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(startsWith(shown[0], kNotRead)) << shown[0];
  ASSERT_TRUE(user->click(m::Add));
  shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(startsWith(shown[0], kNotSaved)) << shown[0];
  EXPECT_EQ(numbers(), Strings{"A1"});
  EXPECT_EQ(user->text(m::Number), "X9");
  EXPECT_EQ(user->text(m::Owner), "Орлов");

  server.start();
  ASSERT_TRUE(user->click(m::Add));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(numbers(), (Strings{"X9", "A1"}));
  EXPECT_EQ(user->text(m::Status), "Base has 2 cars");
}

// Stops the server once a session of its database waits for a lock.
void stopWhenWaiting(fixture::PrivateServer& server, const std::string& uri) {
  fixture::Connection watcher = fixture::connect(uri);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (std::chrono::steady_clock::now() < deadline) {
    fixture::Result waiting(PQexec(watcher.get(),
                                   "SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                   "AND datname = current_database()"),
                            &PQclear);
    if (PQresultStatus(waiting.get()) == PGRES_TUPLES_OK && PQntuples(waiting.get()) > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server.stop();
}

// The connection is lost while an Add waits for the server's answer (another
// session holds the cars): the window cannot know whether the car was
// stored, says so, and reads its list again; once the server is back, the
// list shows what it holds.
TEST_F(ServerWindow, AChangeWhoseAnswerIsLostSaysItMayNotHaveBeenSaved) {
  fixture::PrivateServer server;
  const std::string uri = server.freshDatabase();
  fill(uri);
  openOn(uri);
  typeNewCar();
  fixture::Connection holder = fixture::connect(uri);
  fixture::exec(holder.get(), "BEGIN; LOCK TABLE carbook.cars IN EXCLUSIVE MODE");
  std::thread stopper([&server, &uri] { stopWhenWaiting(server, uri); });
  ASSERT_TRUE(user->click(m::Add));
  stopper.join();
  const Strings shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(startsWith(shown[0], kMayNotBeSaved)) << shown[0];
  EXPECT_EQ(user->text(m::Number), "X9");

  server.start();
  ASSERT_TRUE(user->choose(m::Station, "Депо"));
  EXPECT_TRUE(boxes().empty());
  // The holder's transaction never let the car in.
  EXPECT_EQ(numbers(), Strings{"A1"});
}

}  // namespace
}  // namespace car_manager_test

#endif  // CARBOOK_SERVER_TESTS
