// Two programs adding a car of one number, or changing a car to it, at the
// same moment on one datas folder.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "registry/registry.h"
#include "store/table.h"
#include "support/registry_fixture.h"

namespace {

using registry::Outcome;

using fixture::carNumbered;

class SharedFolder : public ::testing::Test {
 protected:
  fixture::WorkDir dir;
};

// Each round, two processes add (or change a car to) one new number at the
// same moment: exactly one of them gets it, the other is told it is taken.
TEST_F(SharedFolder, OfTwoProgramsWritingOneNumberAtOnceExactlyOneWins) {
  fixture::write(registry::stationsTable(), {{{"station", "Depot"}, {"sid", "0"}}});
  fixture::write(registry::carsTable(), {{{"number", "OLD"}}});
  // Empty records after it make the number's check a scan long enough for
  // the two programs to overlap.
  const std::string path = registry::carsTable().path();
  std::filesystem::resize_file(
      path, std::filesystem::file_size(path) + 20000ull * store::Table(path).recordWidth());
  for (int round = 0; round < 100; ++round) {
    const std::string number = "N" + std::to_string(round);
    const bool change = round % 2 == 1;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // In the rounds of Change each program renumbers a car of its own.
    if (change) {
      ASSERT_EQ(registry::current().addCar(carNumbered("mine" + number)), Outcome::kDone);
      ASSERT_EQ(registry::current().addCar(carNumbered("theirs" + number)), Outcome::kDone);
    }
    // The outcome as a number, or kFailed.
    constexpr int kFailed = 100;
    auto attempt = [&](const std::string& whose) {
      char c;
      if (read(go[0], &c, 1) != 1) return kFailed;
      const registry::Result<Outcome> done = change ? registry::current().changeCar(whose + number, carNumbered(number))
                                                    : registry::current().addCar(carNumbered(number));
      return done ? static_cast<int>(*done) : kFailed;
    };
    const pid_t other = fork();
    if (other == 0) _exit(attempt("theirs"));
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    const auto mine = static_cast<Outcome>(attempt("mine"));
    close(go[0]);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    const auto theirs = static_cast<Outcome>(WEXITSTATUS(status));
    EXPECT_TRUE((mine == Outcome::kDone && theirs == Outcome::kNumberTaken) ||
                (mine == Outcome::kNumberTaken && theirs == Outcome::kDone))
        << "round " << round << ": " << static_cast<int>(mine) << " " << static_cast<int>(theirs);
    int holding = 0;
    for (const registry::Car& car : valueOf(registry::current().allCars())) holding += car.number == number;
    EXPECT_EQ(holding, 1) << "round " << round;
  }
}

}  // namespace
