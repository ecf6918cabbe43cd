// Rows and cells.

#include "store/row.h"

#include <gtest/gtest.h>

namespace {

using store::Row;

// A name without a cell reads as the text "Empty". Names match whole and by case, so neither "ID"
// nor "own" finds anything.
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

TEST(Row, AnAddWithoutItsValueMakesNoCell) {
  Row r;
  // The name alone stores nothing, so "b" lands at index 0.
  r.add("a", 2);
  r.add("b", 50).setValue("v");
  ASSERT_EQ(r.cells().size(), 1u);
  EXPECT_EQ(r.cells()[0].name, "b");
  EXPECT_EQ(r.get("a"), "Empty");
}

TEST(Row, CopiesAreFullAndIndependent) {
  Row a;
  a.add("x", 2).setValue("1");
  Row b = a;
  // Added to the copy after copying, so a shared list of cells would show it in a too.
  b.add("y", 50).setValue("b's");
  EXPECT_EQ(b.get("y"), "b's");
  EXPECT_EQ(a.get("y"), "Empty");
  EXPECT_EQ(b.get("x"), "1");
}

}  // namespace
