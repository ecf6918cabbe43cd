// The tests' main: a failure of an action the headless user cannot do is a
// failure of the running test, at the line of the test that asked for it.
#include <gtest/gtest.h>

#include "ui/headless/headless.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ui::headless::setFailureReporter([](const std::string& message) { ADD_FAILURE() << message; });
  return RUN_ALL_TESTS();
}
