// PlayState: the one record of a running game.
#pragma once

#include <cstdint>

#include "base/short_string.h"

constexpr int MAX_OBJECTS = 50;

// ObjectKind: 0..25 the letters A..Z, and the signs.
using ObjectKind = uint8_t;
constexpr ObjectKind KIND_RANDOM_LETTER = 36;
constexpr ObjectKind KIND_ERASER = 39;
constexpr ObjectKind KIND_EXTRA_LIFE = 40;
constexpr ObjectKind KIND_STAR = 41;
constexpr ObjectKind KIND_PICKED = 100;

// HeroDirection codes.
using HeroDirection = int16_t;
constexpr HeroDirection DIR_RIGHT = 0;
constexpr HeroDirection DIR_LEFT = 1;
constexpr HeroDirection DIR_DOWN = 2;
constexpr HeroDirection DIR_UP = 3;
constexpr HeroDirection DIR_STOP = 6;
constexpr HeroDirection DIR_DOWN_LEFT = 7;
constexpr HeroDirection DIR_DOWN_RIGHT = 8;
constexpr HeroDirection DIR_UP_LEFT = 9;
constexpr HeroDirection DIR_UP_RIGHT = 10;

// WordCheckResult codes.
using WordCheckResult = int16_t;
constexpr WordCheckResult CHECK_NONE = 0;
constexpr WordCheckResult CHECK_PREFIX = 1;
constexpr WordCheckResult CHECK_WORD = 2;

// SpeedMode.
using SpeedMode = uint8_t;
constexpr SpeedMode SPEED_NORMAL = 0;
constexpr SpeedMode SPEED_FAST = 1;
constexpr SpeedMode SPEED_TURBO = 2;

// The slots, five parallel arrays numbered 1..50 (index 0 is never used).
struct FlyingObjects {
  uint8_t kind[MAX_OBJECTS + 1];
  int16_t x[MAX_OBJECTS + 1];
  int16_t y[MAX_OBJECTS + 1];
  int16_t dx[MAX_OBJECTS + 1];
  int16_t dy[MAX_OBJECTS + 1];
};

struct PlayState {
  int16_t heroX;
  int16_t heroY;
  int16_t heroFrame;
  HeroDirection heroDirection;
  int16_t objectCount;
  int16_t eyesTimer;
  FlyingObjects objects;
  ShortString<255> word;
  ShortString<255> eyes;  // "open" or "dicht"
  int16_t hitX;
  int16_t hitY;
  int16_t burst;
  WordCheckResult checkResult;
  int16_t lives;
  int32_t score;
  SpeedMode speedMode;
  uint8_t soundEffects;
};

// The one instance; all zero at program start.
extern PlayState playState;

// The speaker, silent while soundEffects is 0 (the waits happen either way).
void effectTone(uint16_t hz);
