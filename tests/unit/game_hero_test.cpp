// The hero's walk and the pixel test that finds what it touches.
#include <gtest/gtest.h>

#include "game/hero.h"
#include "game_fixture.h"

namespace {

struct MoveCase {
  const char* name;
  SpeedMode speed;
  HeroDirection direction;
  int16_t x, y, frame, step;
  int16_t wantX, wantY, wantFrame;
};

class GameHeroMove : public GameFixture, public testing::WithParamInterface<MoveCase> {};

TEST_P(GameHeroMove, StepsAnimatesAndClamps) {
  const MoveCase& c = GetParam();
  playState.speedMode = c.speed;
  playState.heroDirection = c.direction;
  playState.heroX = c.x;
  playState.heroY = c.y;
  playState.heroFrame = c.frame;
  moveHero(c.step);
  EXPECT_EQ(playState.heroX, c.wantX);
  EXPECT_EQ(playState.heroY, c.wantY);
  EXPECT_EQ(playState.heroFrame, c.wantFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Game, GameHeroMove,
    testing::Values(MoveCase{"right", SPEED_NORMAL, DIR_RIGHT, 100, 100, 0, 1, 101, 100, 1},
                    MoveCase{"left", SPEED_FAST, DIR_LEFT, 100, 100, 7, 1, 99, 100, 8},
                    MoveCase{"down", SPEED_NORMAL, DIR_DOWN, 100, 100, 0, 1, 100, 101, 1},
                    MoveCase{"up", SPEED_NORMAL, DIR_UP, 100, 100, 0, 1, 100, 99, 1},
                    MoveCase{"downLeft", SPEED_NORMAL, DIR_DOWN_LEFT, 100, 100, 0, 1, 99, 101, 1},
                    MoveCase{"downRight", SPEED_NORMAL, DIR_DOWN_RIGHT, 100, 100, 0, 1, 101, 101, 1},
                    MoveCase{"upLeftDash", SPEED_NORMAL, DIR_UP_LEFT, 100, 100, 0, 5, 95, 95, 1},
                    MoveCase{"upRight", SPEED_NORMAL, DIR_UP_RIGHT, 100, 100, 0, 1, 101, 99, 1},
                    MoveCase{"stopStillAnimates", SPEED_NORMAL, DIR_STOP, 100, 100, 3, 5, 100, 100, 4},
                    MoveCase{"unusedCodeDoesNotMove", SPEED_NORMAL, 4, 100, 100, 0, 1, 100, 100, 1},
                    MoveCase{"frameWrapsAt36", SPEED_NORMAL, DIR_RIGHT, 100, 100, 35, 1, 101, 100, 0},
                    MoveCase{"turboDoublesStep", SPEED_TURBO, DIR_DOWN_RIGHT, 100, 100, 0, 1, 102, 102, 2},
                    MoveCase{"turboDoublesDash", SPEED_TURBO, DIR_LEFT, 100, 100, 0, 5, 90, 100, 2},
                    MoveCase{"turboFrameWraps", SPEED_TURBO, DIR_RIGHT, 100, 100, 34, 1, 102, 100, 0},
                    MoveCase{"turboOddFrameStaysInBank", SPEED_TURBO, DIR_RIGHT, 100, 100, 35, 1, 102, 100, 1},
                    MoveCase{"clampRight", SPEED_NORMAL, DIR_RIGHT, 279, 100, 0, 5, 280, 100, 1},
                    MoveCase{"clampBottom", SPEED_NORMAL, DIR_DOWN, 100, 154, 0, 5, 100, 155, 1},
                    MoveCase{"clampLeft", SPEED_NORMAL, DIR_LEFT, 6, 100, 0, 5, 5, 100, 1},
                    MoveCase{"clampTop", SPEED_TURBO, DIR_UP, 100, 7, 0, 5, 100, 5, 2},
                    MoveCase{"clampCorner", SPEED_NORMAL, DIR_UP_RIGHT, 280, 5, 0, 5, 280, 5, 1},
                    MoveCase{"newGameStartIsPulledIn", SPEED_NORMAL, DIR_RIGHT, -10, 60, 0, 1, 5, 60, 1}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// Each hero sprite carries one marker pixel at column 0, row 0 in a colour
// naming its bank and frame; the marker shows which picture was drawn and
// whether it was mirrored (then it lands in column 29).
class GameHeroPicture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    for (int f = 0; f < 36; ++f) {
      spriteBanks.HeroRightSprites[f][0] = static_cast<uint8_t>(1 + f);
      spriteBanks.HeroDownSprites[f][0] = static_cast<uint8_t>(50 + f);
      spriteBanks.HeroUpSprites[f][0] = static_cast<uint8_t>(100 + f);
    }
    playState.burst = 5;  // no pick-up in these tests
  }
};

TEST_F(GameHeroPicture, DirectionChoosesBankFrameAndMirror) {
  struct Case {
    HeroDirection direction;
    int16_t frame;
    int column;  // where the marker lands, -1: nothing drawn
    uint8_t colour;
  };
  const Case cases[] = {
      {DIR_RIGHT, 4, 0, 5},
      {DIR_DOWN_RIGHT, 4, 0, 5},
      {DIR_UP_RIGHT, 35, 0, 36},
      {DIR_LEFT, 4, 29, 5},
      {DIR_DOWN_LEFT, 0, 29, 1},
      {DIR_UP_LEFT, 9, 29, 10},
      {DIR_DOWN, 20, 0, 70},
      {DIR_UP, 20, 0, 120},
      {DIR_STOP, 3, 0, 62},  // standing pose, any frame
      {4, 4, -1, 0},
      {5, 4, -1, 0},
      {11, 4, -1, 0},
      {DIR_RIGHT, 36, -1, 0},  // a frame outside the bank draws nothing
  };
  for (const Case& c : cases) {
    std::fill(back_.begin(), back_.end(), 0);
    drawHero(100, 100, c.frame, c.direction);
    int drawn = 0;
    for (uint8_t b : back_) drawn += b != 0;
    if (c.column < 0) {
      EXPECT_EQ(drawn, 0) << "direction " << c.direction << " frame " << c.frame;
    } else {
      EXPECT_EQ(drawn, 1) << "direction " << c.direction;
      EXPECT_EQ(back(100 + c.column, 100), c.colour) << "direction " << c.direction << " frame " << c.frame;
    }
  }
}

TEST_F(GameHeroPicture, ClippedToThePlayfield) {
  paint(spriteBanks.HeroRightSprites[0], 222);
  drawHero(280, 155, 0, DIR_RIGHT);
  EXPECT_EQ(back(299, 174), 222);
  EXPECT_EQ(back(280, 155), 222);
  for (int x = 300; x <= 309; ++x) EXPECT_EQ(back(x, 160), 0) << "column " << x << " is outside the clip window";
  for (int y = 175; y <= 184; ++y) EXPECT_EQ(back(290, y), 0) << "row " << y << " is outside the clip window";

  std::fill(back_.begin(), back_.end(), 0);
  drawHero(-10, 60, 0, DIR_RIGHT);  // the first frame of a game: wholly left of x 20
  for (uint8_t b : back_) ASSERT_EQ(b, 0);
}

class GameHeroTouch : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // A 10 x 10 opaque hero with one transparent column (u = 5).
    paint(spriteBanks.HeroRightSprites[0], 222, 10, 10);
    for (int v = 0; v < 10; ++v) spriteBanks.HeroRightSprites[0][5 + 30 * v] = 0;
    playState.burst = 5;  // a burst runs: touches are recorded, nothing is picked up
    playState.hitX = 0;
  }
};

TEST_F(GameHeroTouch, KeepsTheLastTouchInDrawingOrder) {
  setBack(42, 44, 226);
  setBack(43, 41, 225);
  setBack(43, 47, 230);  // greatest x, and of those the greatest y
  setBack(45, 49, 228);  // under the transparent column: no touch
  setBack(48, 48, 231);  // a highlighted glyph is never touched
  setBack(49, 49, 224);  // nor the hero's own colours
  drawHero(40, 40, 0, DIR_RIGHT);
  EXPECT_EQ(playState.hitX, 43);
  EXPECT_EQ(playState.hitY, 47);
  EXPECT_EQ(back(43, 47), 222) << "the touched pixel is then drawn over";
  EXPECT_EQ(back(45, 49), 228) << "a transparent pixel leaves what lies under it";
  EXPECT_EQ(playState.burst, 5);

  // The touch colours are exactly a glyph's normal ones, 225..230.
  for (const uint8_t under : {224, 225, 230, 231}) {
    std::fill(back_.begin(), back_.end(), 0);
    playState.hitX = 0;
    setBack(43, 47, under);
    drawHero(40, 40, 0, DIR_RIGHT);
    const bool touch = under >= 225 && under <= 230;
    EXPECT_EQ(playState.hitX, touch ? 43 : 0) << "colour " << int(under);
  }
}

TEST_F(GameHeroTouch, NoTouchWithTheEyesClosedOrOutsideTheClipWindow) {
  setBack(42, 44, 226);
  playState.eyes.assign("dicht");
  drawHero(40, 40, 0, DIR_RIGHT);
  EXPECT_EQ(playState.hitX, 0) << "closed eyes see nothing";

  playState.eyes.assign("open");
  setBack(15, 44, 226);  // left of the clip window
  drawHero(10, 40, 0, DIR_RIGHT);
  EXPECT_EQ(playState.hitX, 0);
}

TEST_F(GameHeroTouch, ClearsTheOldPointOnlyWhileNoBurstRuns) {
  playState.hitX = 77;
  drawHero(40, 40, 0, DIR_RIGHT);
  EXPECT_EQ(playState.hitX, 77) << "during a burst the rings stay at the last touch";
  playState.burst = 0;
  drawHero(40, 40, 0, DIR_RIGHT);
  EXPECT_EQ(playState.hitX, 0);
}

}  // namespace
