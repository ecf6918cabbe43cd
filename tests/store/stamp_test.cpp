// The system file layer's stamp of a name: the same while nothing touches
// the file, another one after each change a watcher must see; a missing
// file or folder is a stamp, not a failure.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"
#include "store/file_layer.h"

namespace fs = std::filesystem;

namespace storetest {
namespace {

class StampTest : public StoreTest {
 protected:
  store::FileStamp stampOf(const std::string& name) {
    const store::Result<store::FileStamp> got = store::systemFileLayer().stamp(path(name));
    EXPECT_TRUE(got.ok()) << name << ": " << got.status().reason();
    return got.ok() ? *got : store::FileStamp{};
  }
};

TEST_F(StampTest, ANameNothingHasIsAStampNotAFailure) {
  EXPECT_FALSE(stampOf("datas/cars.bas").present);
  EXPECT_FALSE(stampOf("no folder/cars.bas").present);
  write("datas/plain", "x");
  EXPECT_FALSE(stampOf("datas/plain/cars.bas").present) << "a file where the folder should be";
  EXPECT_TRUE(stampOf("datas").present) << "a folder has a stamp too";
}

TEST_F(StampTest, StaysTheSameWhileNothingTouchesTheFile) {
  write("datas/cars.bas", std::string(100, 'a'));
  const store::FileStamp first = stampOf("datas/cars.bas");
  EXPECT_TRUE(first.present);
  EXPECT_EQ(first.size, 100);
  static_cast<void>(read("datas/cars.bas"));  // reading changes nothing
  EXPECT_EQ(stampOf("datas/cars.bas"), first);
}

// Each change a watcher of the folder must see, made as other programs make
// it. A rewrite in place of the same size within one tick of the file
// system's clock leaves size and times alone: that one is left out here,
// as the watch says.
TEST_F(StampTest, ChangesWithEachChangeOfTheFile) {
  const struct {
    const char* what;
    void (*change)(const std::string& file);
  } cases[] = {
      {"appended to", [](const std::string& file) { std::ofstream(file, std::ios::app) << "more"; }},
      {"cut short", [](const std::string& file) { fs::resize_file(file, 10); }},
      {"another file renamed over it",
       [](const std::string& file) {
         std::ofstream(file + ".new") << std::string(100, 'a');
         fs::rename(file + ".new", file);
       }},
      {"given an earlier time, as a backup copied back with its times",
       [](const std::string& file) {
         fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24));
       }},
      {"removed", [](const std::string& file) { fs::remove(file); }},
  };
  for (const auto& c : cases) {
    write("datas/cars.bas", std::string(100, 'a'));
    const store::FileStamp before = stampOf("datas/cars.bas");
    c.change(path("datas/cars.bas"));
    EXPECT_NE(stampOf("datas/cars.bas"), before) << c.what;
  }
}

}  // namespace
}  // namespace storetest
