// Where the picture goes in the window: the largest centred 4:3 area, and
// the whole-number prescale that keeps its pixels sharp on the way there.
#include <gtest/gtest.h>

#include "platform/window_view.h"

namespace {

using host::WindowView;

TEST(WindowView, PictureFillsTheLargestCentred4By3Area) {
  struct Case {
    int w, h;
    SDL_Rect area;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},       // the default window: no bars
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
      {641, 480, {0, 0, 640, 480}},        // a pixel to spare goes left
      {1, 1, {0, 0, 1, 1}},                // never an empty area
      {0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const SDL_Rect r = WindowView::letterBox(c.w, c.h);
    EXPECT_EQ(r.x, c.area.x);
    EXPECT_EQ(r.y, c.area.y);
    EXPECT_EQ(r.w, c.area.w);
    EXPECT_EQ(r.h, c.area.h);
  }
}

TEST(WindowView, PrescaleIsTheLeastWholeFactorThatReachesTheArea) {
  // 320 x 200 into 960 x 720: 3 across, 4 down (then down to 3.6 smoothly);
  // 720 x 400 text into the same: 2 and 2.
  EXPECT_EQ(WindowView::sharpFactor(320, 960), 3);
  EXPECT_EQ(WindowView::sharpFactor(200, 720), 4);
  EXPECT_EQ(WindowView::sharpFactor(720, 960), 2);
  EXPECT_EQ(WindowView::sharpFactor(400, 720), 2);
  EXPECT_EQ(WindowView::sharpFactor(320, 100), 1);     // a tiny window: no prescale
  EXPECT_EQ(WindowView::sharpFactor(320, 100000), 8);  // a huge one: bounded
}

}  // namespace
