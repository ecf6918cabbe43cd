// demo writes each of its tables in one append: a few durable writes for
// the whole sample, not one for each of its 2,073 records.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "../../store/fixture.h"
#include "args.h"
#include "demo.h"
#include "store/file_layer.h"

namespace {

TEST(DemoSyncs, EachTableIsMadeAndFilledInAFewSyncs) {
  const std::string dir = testing::TempDir() + "carbook_demo_syncs_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::map<std::string, int> calls;  // by the file layer's name of the call
  {
    storetest::FaultFiles counting(store::systemFileLayer());
    counting.onCall([&calls](const std::string& name, int) { ++calls[name]; });
    store::ScopedFileLayer scope(counting);
    tool::Args args;
    args.operands = {"demo", dir};
    ASSERT_EQ(tool::runDemo(args), 0);
  }
  std::filesystem::remove_all(dir);
  // Each of the four tables is made (its file and its folder synced), then
  // given its records in one append: the counter synced before the records
  // and they after, or a copy with them synced and renamed in.
  EXPECT_LE(calls["sync"], 4 * 3);
  EXPECT_LE(calls["syncDirectory"], 4 * 2);
}

}  // namespace
