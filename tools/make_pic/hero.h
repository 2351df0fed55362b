// Hubert, the hero: three walking animations of 36 frames each.
#pragma once

#include "make_pic/sprite_canvas.h"

namespace art {

constexpr int HERO_FRAMES = 36;

// Walking to the right, in profile (the game mirrors it for the left).
SpriteImage drawHeroRight(int frame);
// Walking down the screen, towards the viewer. Frame 12 is also his standing pose.
SpriteImage drawHeroDown(int frame, int canvas = SIZE);
// Walking up the screen, away from the viewer.
SpriteImage drawHeroUp(int frame);

}  // namespace art
