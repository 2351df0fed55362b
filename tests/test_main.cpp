// The tests' main: GoogleTest's, and the scratch folder removed afterwards
// (kept when a test failed).
#include <gtest/gtest.h>

#include "temp_dir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  finishScratch(status == 0);
  return status;
}
