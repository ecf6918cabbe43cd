// Rows and cells.

#include "store/row.h"

#include <gtest/gtest.h>

namespace {

using store::Row;

TEST(Row, GetGivesTheFirstCellOfThatNameOrEmpty) {
  Row r;
  EXPECT_EQ(r.get("id"), "Empty");
  r.add("owner", 50).setValue("first");
  r.add("owner", 50).setValue("second");
  r.add("id", 2).setValue("7");
  EXPECT_EQ(r.get("owner"), "first");
  EXPECT_EQ(r.get("id"), "7");
  EXPECT_EQ(r.get("ID"), "Empty");
  EXPECT_EQ(r.get("own"), "Empty");
}

TEST(Row, TwoAddsAndOneSetValueGiveOneCellUnderTheSecondName) {
  Row r;
  r.add("a", 2);
  r.add("b", 50).setValue("v");
  ASSERT_EQ(r.cells().size(), 1u);
  EXPECT_EQ(r.cells()[0].name, "b");
  EXPECT_EQ(r.cells()[0].width, 50);
  EXPECT_EQ(r.get("a"), "Empty");
}

TEST(Row, SetValueWithNothingPendingIsDropped) {
  Row r;
  r.setValue("lost");
  EXPECT_TRUE(r.cells().empty());
  r.add("a", 2).setValue("1");
  r.setValue("lost too");
  EXPECT_EQ(r.cells().size(), 1u);
}

TEST(Row, ClearCellsKeepsThePendingCell) {
  Row r;
  r.add("a", 2).setValue("1");
  r.add("b", 50);
  r.clearCells();
  EXPECT_TRUE(r.cells().empty());
  r.setValue("kept");
  EXPECT_EQ(r.get("b"), "kept");
}

TEST(Row, CopiesAreFullAndIndependent) {
  Row a;
  a.add("x", 2).setValue("1");
  a.add("y", 50);
  Row b = a;
  b.setValue("pending came along");
  EXPECT_EQ(b.get("y"), "pending came along");
  EXPECT_EQ(a.get("y"), "Empty");
  a.setValue("own");
  EXPECT_EQ(a.get("y"), "own");
  EXPECT_EQ(b.get("x"), "1");
}

}  // namespace
