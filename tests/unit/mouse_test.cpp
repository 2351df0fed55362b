// The mouse layer over the driver: driver units to screen pixels on both
// axes, the ranges it sends, the left button, and life without a driver.
#include "help/mouse.h"

#include <gtest/gtest.h>

#include "host/pc/machine.h"

namespace {

class MouseTest : public testing::Test {
 protected:
  void SetUp() override {
    host::state().mousePresent = true;
    host::state().mouseButtons = 0;
    initMouse();
  }
  void TearDown() override { host::state().mousePresent = true; }
  static void pointAt(int x, int y, int buttons = 0) {
    host::state().mouseX = x;
    host::state().mouseY = y;
    host::state().mouseButtons = buttons;
  }
};

TEST_F(MouseTest, DriverPositionsAreHalvedOnBothAxes) {
  EXPECT_TRUE(mouseDriver.mousePresent);
  EXPECT_EQ(mouseDriver.mouseShift, 1);
  // Far past the corner, the driver reports the ends of its reset ranges,
  // (639, 199), which read as (319, 99): the vertical driver range is the
  // screen's rows, halved once more.
  pointAt(400, 150);
  EXPECT_EQ(mouseX(), 319);
  EXPECT_EQ(mouseY(), 99);
  pointAt(57, 33);
  EXPECT_EQ(mouseX(), 57);
  EXPECT_EQ(mouseY(), 33);
}

TEST_F(MouseTest, RangeIsSentDoubledAndHoldsThePointerInside) {
  setMouseRange(0, 0, 311, 191);
  EXPECT_EQ(host::state().rangeX1, 0);
  EXPECT_EQ(host::state().rangeX2, 622);
  EXPECT_EQ(host::state().rangeY1, 0);
  EXPECT_EQ(host::state().rangeY2, 382);
  pointAt(319, 199);
  EXPECT_EQ(mouseX(), 311);
  EXPECT_EQ(mouseY(), 191);
  pointAt(0, 0);
  EXPECT_EQ(mouseX(), 0);
  EXPECT_EQ(mouseY(), 0);
}

TEST_F(MouseTest, OnlyTheLeftButtonCounts) {
  const struct {
    int buttons;
    bool pressed;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
  for (const auto& c : cases) {
    pointAt(10, 10, c.buttons);
    EXPECT_EQ(mouseButton(), c.pressed) << "buttons " << c.buttons;
  }
}

TEST_F(MouseTest, WithoutADriverNothingIsPressedAndNoRangeIsSent) {
  setMouseRange(0, 0, 100, 50);
  host::state().mousePresent = false;
  initMouse();
  EXPECT_FALSE(mouseDriver.mousePresent);
  EXPECT_EQ(mouseDriver.mouseShift, 1);
  pointAt(10, 10, 1);
  EXPECT_FALSE(mouseButton());
  setMouseRange(0, 0, 311, 191);
  EXPECT_EQ(host::state().rangeX2, 200) << "the range set while the driver was there stays";
  EXPECT_EQ(host::state().rangeY2, 100);
}

}  // namespace
