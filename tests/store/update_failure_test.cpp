// An update's result tells what every later reader sees, also when its write
// into the table fails after its journal entry was made durable.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"

namespace storetest {
namespace {

using store::Table;

class UpdateFailure : public StoreTest {};

TEST_F(UpdateFailure, AnEntryThatCannotBeTakenBackIsReportedAsMade) {
  const std::string cars = makeCars({car("A1"), car("A2")});
  const std::string original = read("datas/cars.bas");
  const auto update = [&] { return Table(cars).update(car("A1", "Petrov"), "number", "A1"); };

  // The record goes into the table by the update's last write.
  int tableWrite = 0;
  {
    FaultFiles counting(store::systemFileLayer());
    counting.onCall([&](const std::string& name, int k) {
      if (name == "writeAt") tableWrite = k;
    });
    store::ScopedFileLayer scope(counting);
    ASSERT_TRUE(update());
  }
  write("datas/cars.bas", original);
  std::filesystem::remove(path("datas/.cars.bas.journal"));

  // That write fails, and so does every call after it: the old record cannot
  // be put back, and the entry stays for the next operation to complete.
  bool reported = false;
  {
    FaultFiles faults(store::systemFileLayer());
    faults.stopAt(tableWrite);
    store::ScopedFileLayer scope(faults);
    reported = update().ok();
  }
  const std::vector<Record> rows = readAll(cars);
  ASSERT_EQ(rows.size(), 2u);
  const bool made = rows[0][3] == "Petrov";  // id, model, number, owner, cid, did
  EXPECT_TRUE(made);
  EXPECT_EQ(reported, made);
}

}  // namespace
}  // namespace storetest
