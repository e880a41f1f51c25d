// Entry of every test program: a fixed environment whether the program is
// run by ctest or by hand (headless Qt, a pinned time zone, test mode).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TZ", "Asia/Kolkata", 1);
  tzset();
  setenv("CORVANE_TEST", "1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
