// What a paste or a key leaves in an edit with a typing limit: what fits
// of the text put in, where it was put in, and whether some was left out.

#include "ui/edit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

struct Change {
  const char* what;
  std::string before;
  std::string after;
  int limit;
  std::string text;
  size_t caret;
  bool cut;
};

// Names the case in a failure's report.
void PrintTo(const Change& c, std::ostream* out) {
  *out << c.what;
}

class EditChanges : public ::testing::TestWithParam<Change> {};

TEST_P(EditChanges, KeepWhatFitsOfWhatWasPutIn) {
  const Change& c = GetParam();
  ui::FittedChange got = ui::fitChange(c.before, c.after, c.limit);
  EXPECT_EQ(got.text, c.text);
  EXPECT_EQ(got.caret, c.caret);
  EXPECT_EQ(got.cut, c.cut);
}

const std::string k60(60, 'x');
const std::string k50(50, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, EditChanges,
    ::testing::Values(
        Change{"a paste of 60 into an empty field of 50", "", k60, 50, k50, 50, true},
        Change{"a paste that fits", "ab", "abXYZ", 5, "abXYZ", 5, false},
        Change{"a paste in the middle keeps the text after it", "abcd", "abXYZcd", 5, "abXcd", 3, true},
        Change{"a paste at the start", "abcd", "XYZabcd", 6, "XYabcd", 2, true},
        Change{"a paste over a selection frees its room", "aSELb", "aXYZWVb", 6, "aXYZWb", 5, true},
        Change{"a key in a full field", "abc", "abXc", 3, "abc", 2, true},
        Change{"a key at the end of a full field", "abc", "abcd", 3, "abc", 3, true},
        Change{"no limit", "", k60, 0, k60, 60, false},
        Change{"a repeated letter put in", "aa", "aaaa", 3, "aaa", 3, true},
        // The program may set a longer text than the user may type; what
        // the user takes out of it is not put back.
        Change{"a deletion from a text over the limit", "abcdef", "abdef", 3, "abdef", 2, false},
        Change{"a key into a text over the limit", "abcdef", "abcXdef", 3, "abcdef", 3, true}),
    [](const ::testing::TestParamInfo<Change>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
