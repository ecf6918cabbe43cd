// A server hands out ids as the folder's tables do: the counter's id, the
// next free one above a taken counter, the lowest free one when none is
// above, and the counter's wrap from 65535 to 0; by single adds and by a
// whole change's appends alike.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "registry/folder_registry.h"
#include "registry/server_fixture.h"
#include "store/table.h"
#include "support/registry_fixture.h"
#include "support/results.h"

namespace {

using registry::District;

// A folder and a server side by side, both starting empty.
class Ids : public ::testing::Test {
 protected:
  Ids() : folder_("datas"), server_(fixture::serverRegistry(&uri_)) {
    for (const registry::TableSchema* table : {&registry::districtsTable(), &registry::stationsTable(),
                                               &registry::modelsTable(), &registry::carsTable()})
      EXPECT_TRUE(isDone(folder_.ensureTable(*table)));
  }

  // Both registries' district ids in order, and their counters.
  void expectSame(const std::string& step) {
    SCOPED_TRACE(step);
    std::vector<int> folderIds, serverIds;
    for (const District& d : valueOf(folder_.allDistricts())) folderIds.push_back(d.id);
    for (const District& d : valueOf(server_->allDistricts())) serverIds.push_back(d.id);
    EXPECT_EQ(serverIds, folderIds);
    EXPECT_EQ(fixture::serverCounters(uri_).districts, table().idCounter());
  }
  store::Table table() const { return store::Table(registry::districtsTable().path()); }
  void setCounter(int next) {
    ASSERT_TRUE(isDone(table().restoreIdCounter(static_cast<std::uint16_t>(next))));
    fixture::setServerCounter(uri_, "districts", next);
  }
  void add(const std::string& name) {
    EXPECT_TRUE(isDone(folder_.addDistrict(name)));
    EXPECT_TRUE(isDone(server_->addDistrict(name)));
    expectSame("add " + name);
  }
  void remove(int id, const std::string& name) {
    EXPECT_TRUE(isDone(folder_.deleteDistrict(District{id, name})));
    EXPECT_TRUE(isDone(server_->deleteDistrict(District{id, name})));
    expectSame("delete " + name);
  }

  fixture::WorkDir dir_;
  registry::FolderRegistry folder_;
  std::string uri_;
  std::unique_ptr<registry::Registry> server_;
};

TEST_F(Ids, SingleAddsTakeTheCountersIdTheNextFreeAboveOrTheLowestFree) {
  for (const char* name : {"a", "b", "c", "d"}) add(name);  // 0 to 3
  remove(1, "b");
  setCounter(1);
  add("e");  // 1, free again
  add("f");  // the counter's 2 is held: 4, the next free above
  setCounter(65533);
  for (const char* name : {"g", "h", "i"}) add(name);  // 65533 to 65535, the counter wraps to 0
  add("j");                                            // 0 to 4 held: 5
  setCounter(65535);
  add("k");  // 65535 is held, nothing is above it: the lowest free, 6, leaving the counter at 65535
  add("l");  // 7
  remove(65535, "i");
  add("m");  // 65535 is free again: taken, and the counter wraps
  setCounter(65534);
  add("n");  // 65534 and 65535 held: the lowest free, 8
}

TEST_F(Ids, AWholeChangesAppendsTakeTheIdsSingleAddsWould) {
  for (const char* name : {"a", "b", "c"}) add(name);
  remove(1, "b");
  setCounter(65534);
  add("65534");
  setCounter(0);
  // The counter's 0 is held: 1 above it, then on from 2, which is held, to
  // 3 and further; on the folder the same rows go in one append.
  const std::vector<std::string> names = {"p", "q", "r", "s"};
  std::vector<store::Row> rows;
  std::vector<District> records;
  for (const std::string& name : names) {
    rows.push_back(registry::toRow(District{-1, name}));
    records.push_back(District{-1, name});
  }
  ASSERT_TRUE(isDone(table().appendMany(rows)));
  registry::Result<std::unique_ptr<registry::BulkChange>> bulk = server_->beginBulk();
  ASSERT_TRUE(bulk.ok()) << bulk.status().reason();
  std::vector<int> ids;
  ASSERT_TRUE(isDone((*bulk)->append(records, &ids)));
  ASSERT_TRUE(isDone((*bulk)->commit()));
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 5}));
  expectSame("appended after a held counter");

  // Up to the limit and over it: 65535 is taken, the counter wraps, and
  // the rest go on from the lowest free ids.
  setCounter(65533);
  ASSERT_TRUE(isDone(table().appendMany(rows)));
  bulk = server_->beginBulk();
  ASSERT_TRUE(bulk.ok()) << bulk.status().reason();
  ASSERT_TRUE(isDone((*bulk)->append(records, &ids)));
  ASSERT_TRUE(isDone((*bulk)->commit()));
  EXPECT_EQ(ids, (std::vector<int>{65533, 65535, 6, 7}));
  expectSame("appended over the limit");
}

}  // namespace
