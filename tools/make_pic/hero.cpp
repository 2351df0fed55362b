// Hubert is a small fellow with a big head, brown hair with one hair that will
// not lie down, and a dreamy look under heavy eyelids.
//
// Each animation is one stride cycle of 36 frames: two steps, the legs and
// arms swinging on a sine of the frame phase, so that frame 35 leads smoothly
// back into frame 0. The body rides on whichever leg stands on the ground, which
// gives the slight bob at every step; the head follows it in whole pixels, so
// that the face keeps its features from frame to frame.
#include "make_pic/hero.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// What he wears.
constexpr uint8_t HAIR = BROWN, SHIRT = WHITE, TROUSERS = TEAL, SHOES = BROWN;

// Centre line of the soles: the lowest drawn row is 28, row 29 is the outline.
constexpr float GROUND = 27.6f;
constexpr float THIGH = 3.2f, SHIN = 3.1f;
constexpr float HEAD_R = 6.3f;

float phaseOf(int frame, float offset) { return 2 * PI * static_cast<float>(frame) / HERO_FRAMES + offset; }

// ---- Seen from the side --------------------------------------------------

// psi is the leg's own phase: the thigh swings on sin(psi), and while the leg
// swings forward (cos(psi) > 0) the knee bends and lifts the foot.
struct SideLeg {
  float thigh, shin;  // angles from straight down, forward (to the right) positive
  float height;       // hip to ankle, straight down
};

SideLeg sideLeg(float psi) {
  SideLeg leg;
  leg.thigh = 0.5f * std::sin(psi);
  float swing = std::max(0.0f, std::cos(psi));
  leg.shin = leg.thigh - 1.0f * swing * swing;
  leg.height = THIGH * std::cos(leg.thigh) + SHIN * std::cos(leg.shin);
  return leg;
}

void paintSideLeg(SpriteImage& img, float hx, float hy, const SideLeg& leg) {
  float kx = hx + THIGH * std::sin(leg.thigh), ky = hy + THIGH * std::cos(leg.thigh);
  float ax = kx + SHIN * std::sin(leg.shin), ay = ky + SHIN * std::cos(leg.shin);
  paint(img, unite(capsule(hx, hy, kx, ky, 1.6f), capsule(kx, ky, ax, ay, 1.45f)), TROUSERS, true);
  // The shoe points forward; a foot pushing off behind tips its toe down.
  float tilt = std::max(0.0f, -leg.shin) * 0.7f;
  float tx = ax + 2.8f * std::cos(tilt);
  float ty = std::min(ay + 0.4f + 2.8f * std::sin(tilt), GROUND + 0.4f);  // the toe stays on the ground
  paint(img, capsule(ax - 0.6f, ay + 0.4f, tx, ty, 1.2f), SHOES, true);
}

// An arm swinging on the angle `swing`, the elbow a little bent: a short white
// sleeve and a bare forearm. The near arm goes without a rim of its own, as its
// colours already part it from the shirt behind it; the far arm keeps one.
void paintSideArm(SpriteImage& img, float sx, float sy, float swing, bool rim) {
  float a = swing;
  float ex = sx + 3.2f * std::sin(a), ey = sy + 3.2f * std::cos(a);
  float b = a + 0.3f + 0.4f * std::max(0.0f, swing);
  float wx = ex + 2.8f * std::sin(b), wy = ey + 2.8f * std::cos(b);
  Shape upper = capsule(sx, sy, ex, ey, 1.4f);
  Shape arm =
      unite(upper, unite(capsule(ex, ey, wx, wy, 1.2f), disc(wx + 0.6f * std::sin(b), wy + 0.6f * std::cos(b), 1.35f)));
  paint(img, arm, SKIN, rim);
  paint(img, intersect(upper, disc(sx, sy, 2.6f)), SHIRT, false);
}

}  // namespace

SpriteImage drawHeroRight(int frame) {
  SpriteImage img;
  float phi = phaseOf(frame, 0.0f);
  SideLeg nearLeg = sideLeg(phi), farLeg = sideLeg(phi + PI);
  float hipX = 14.5f, hipY = GROUND - std::max(nearLeg.height, farLeg.height);
  float shoulderX = 14.7f, shoulderY = hipY - 7.0f;
  float armSwing = 0.7f * std::sin(phi);

  // Back to front: far arm and leg, body, near leg and arm, head.
  paintSideArm(img, shoulderX, shoulderY, armSwing, true);
  paintSideLeg(img, hipX, hipY, farLeg);
  paint(img, ellipse(hipX + 0.2f, hipY - 4.0f, 3.5f, 4.4f), SHIRT, true);
  paint(img, ellipse(hipX, hipY - 0.5f, 3.2f, 1.5f), TROUSERS, true);
  paintSideLeg(img, hipX, hipY, nearLeg);
  paintSideArm(img, shoulderX, shoulderY, -armSwing, false);

  float hx = 15.6f, hy = std::round(hipY - 13.2f);
  Shape head = disc(hx, hy, HEAD_R);
  Shape nose = disc(hx + 6.1f, hy + 1.1f, 1.5f);
  paint(img, unite(head, nose), SKIN, true);
  // Hair over the crown and down the back of the head to the nape.
  Shape crown = halfPlane(hx + 7.0f, hy - 3.4f, hx - 7.0f, hy - 1.0f);
  Shape back = intersect(halfPlane(hx - 1.8f, hy - 9.0f, hx - 1.8f, hy + 9.0f),
                         halfPlane(hx + 7.0f, hy + 3.2f, hx - 7.0f, hy + 3.2f));
  paintOver(img, intersect(head, unite(crown, back)), HAIR, SKIN);
  paint(img, capsule(hx + 0.4f, hy - 5.8f, hx + 2.4f, hy - 6.4f, 0.7f), HAIR, true);
  paint(img, ellipse(hx - 1.4f, hy + 1.0f, 1.0f, 1.4f), SKIN, false);  // the ear
  // A sleepy eye: the heavy lid covers its upper half, the pupil looks ahead.
  paint(img, ellipse(hx + 3.3f, hy + 0.1f, 1.2f, 1.6f), WHITE, false);
  paint(img, disc(hx + 4.0f, hy + 0.6f, 0.75f), BLACK, false);
  paintOver(img, halfPlane(hx + 6.0f, hy - 0.6f, hx + 1.0f, hy - 0.6f), SKIN, WHITE);
  paint(img, capsule(hx + 1.9f, hy - 0.9f, hx + 4.6f, hy - 0.7f, 0.5f), BLACK, false);
  // A faint smile.
  paint(img, capsule(hx + 3.6f, hy + 3.5f, hx + 4.8f, hy + 3.1f, 0.45f), BLACK, false);

  closeOutline(img);
  return img;
}

namespace {

// ---- Seen from the front or the back ---------------------------------------

// psi as for a side leg: the leg in its forward swing lifts its foot. Seen
// from the front the stride itself hardly shows; the lifted foot and the
// swinging arms carry the walk. While the foot is lifted it passes from behind
// the other leg to in front of it, and so sinks a little in the picture when
// coming towards the viewer (depth 1) or rises when going away (depth -1).
// Both feet are down and level when the legs are furthest apart.
float frontFootY(float psi, float depth) {
  float lift = std::max(0.0f, std::cos(psi));
  return GROUND - lift * lift * (2.0f - 0.9f * depth * std::sin(psi));
}

void paintFrontLeg(SpriteImage& img, float x, float hipY, float footY) {
  paint(img, capsule(x, hipY, x, footY - 1.0f, 1.6f), TROUSERS, true);
  paint(img, ellipse(x, footY, 1.9f, 1.2f), SHOES, true);
}

// An arm hanging beside the body, short sleeve and bare forearm; side is -1
// for the arm on the picture's left. Swinging forward or back raises the hand a
// little and brings it in.
void paintFrontArm(SpriteImage& img, float sx, float sy, int side, float swing) {
  float raise = 2.0f * (1.0f - std::cos(swing));
  float hx = sx + side * (1.2f - 0.9f * std::fabs(std::sin(swing))), hy = sy + 7.0f - raise;
  Shape upper = capsule(sx, sy, hx, hy - 1.2f, 1.4f);
  paint(img, unite(upper, disc(hx, hy, 1.4f)), SKIN, true);
  paint(img, intersect(upper, disc(sx, sy, 2.8f)), SHIRT, false);
}

struct FrontPose {
  float hipY;
  float leftFootY, rightFootY;  // as seen in the picture
  float armSwing;
};

// Frame 12 is the moment both feet are on the ground and level, and seen from
// the front both arms hang alike: seen alone it is Hubert standing still.
FrontPose frontPose(int frame, float depth) {
  float phi = phaseOf(frame - 12, PI / 2);
  FrontPose pose;
  pose.leftFootY = frontFootY(phi, depth);
  pose.rightFootY = frontFootY(phi + PI, depth);
  // The body rises a little while one leg passes the other.
  pose.hipY = 20.9f - 0.9f * std::fabs(std::cos(phi));
  pose.armSwing = 0.5f * std::sin(phi);
  return pose;
}

void paintFrontBody(SpriteImage& img, const FrontPose& pose) {
  paintFrontLeg(img, 12.6f, pose.hipY, pose.leftFootY);
  paintFrontLeg(img, 17.4f, pose.hipY, pose.rightFootY);
  paint(img, ellipse(15.0f, pose.hipY - 0.3f, 4.2f, 1.6f), TROUSERS, true);
  paint(img, ellipse(15.0f, pose.hipY - 3.8f, 4.5f, 3.9f), SHIRT, true);
}

float frontHeadY(const FrontPose& pose) { return std::round(pose.hipY - 12.4f); }

}  // namespace

SpriteImage drawHeroDown(int frame, int canvas) {
  SpriteImage img(canvas);
  FrontPose pose = frontPose(frame, 1.0f);
  float hipY = pose.hipY;

  paintFrontBody(img, pose);
  paintFrontArm(img, 10.7f, hipY - 6.6f, -1, -pose.armSwing);
  paintFrontArm(img, 19.3f, hipY - 6.6f, 1, pose.armSwing);

  float hx = 15.0f, hy = frontHeadY(pose);
  paint(img, disc(hx - HEAD_R, hy + 0.8f, 1.4f), SKIN, true);
  paint(img, disc(hx + HEAD_R, hy + 0.8f, 1.4f), SKIN, true);
  Shape head = disc(hx, hy, HEAD_R);
  paint(img, head, SKIN, true);
  // The fringe, parted to one side, and the hair that will not lie down.
  Shape fringe = unite(halfPlane(hx + 7.0f, hy - 2.5f, hx - 7.0f, hy - 3.7f), disc(hx - 3.2f, hy - 2.5f, 2.0f));
  paintOver(img, intersect(head, fringe), HAIR, SKIN);
  paint(img, capsule(hx + 0.6f, hy - 5.7f, hx + 2.5f, hy - 6.3f, 0.7f), HAIR, true);
  // Two sleepy eyes, gazing a little aside, under heavy lids.
  for (float ex : {hx - 2.5f, hx + 2.5f}) {
    paint(img, ellipse(ex, hy + 0.5f, 1.4f, 1.6f), WHITE, false);
    paint(img, disc(ex + 0.6f, hy + 1.0f, 0.75f), BLACK, false);
    paintOver(img, halfPlane(ex + 3.0f, hy - 0.1f, ex - 3.0f, hy - 0.1f), SKIN, WHITE);
    paint(img, capsule(ex - 1.5f, hy - 0.3f, ex + 1.5f, hy - 0.3f, 0.5f), BLACK, false);
  }
  // A small, lopsided smile.
  paint(img, capsule(hx - 0.6f, hy + 4.0f, hx + 1.6f, hy + 3.6f, 0.45f), BLACK, false);

  closeOutline(img);
  return img;
}

SpriteImage drawHeroUp(int frame) {
  SpriteImage img;
  FrontPose pose = frontPose(frame, -1.0f);
  float hipY = pose.hipY;

  paintFrontBody(img, pose);
  // From behind his arms swing the other way round.
  paintFrontArm(img, 10.7f, hipY - 6.6f, -1, pose.armSwing);
  paintFrontArm(img, 19.3f, hipY - 6.6f, 1, -pose.armSwing);

  float hx = 15.0f, hy = frontHeadY(pose);
  paint(img, disc(hx - HEAD_R + 0.1f, hy + 0.9f, 1.4f), SKIN, true);
  paint(img, disc(hx + HEAD_R - 0.1f, hy + 0.9f, 1.4f), SKIN, true);
  Shape head = disc(hx, hy, HEAD_R);
  paint(img, head, HAIR, true);
  // The nape of the neck shows below the hair.
  paintOver(img, intersect(head, ellipse(hx, hy + 6.0f, 3.0f, 1.8f)), SKIN, HAIR);
  paint(img, capsule(hx + 0.6f, hy - 5.7f, hx + 2.5f, hy - 6.3f, 0.7f), HAIR, true);
  // The crown, where the hair turns.
  paint(img, capsule(hx - 1.0f, hy - 2.4f, hx + 0.6f, hy - 2.9f, 0.4f), BLACK, false);

  closeOutline(img);
  return img;
}

}  // namespace art
