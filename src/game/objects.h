// The flying objects.
#pragma once

#include <cstdint>

#include "game/play_state.h"

extern const uint8_t LETTER_FREQUENCY[100];
extern const uint8_t LETTER_VALUE[26];

enum class ObjectStyle { normal, highlight };

void spawnObjects();
void stepObjects();
void drawObject(int16_t x, int16_t y, ObjectKind kind, ObjectStyle style);
ObjectKind randomKind();
void respawnObject(int slot);
void addRandomObject();
// The slots in play, 1..objectsInPlay(): objectCount, never more than the slots there are.
int objectsInPlay();
// The velocity and entry position of a fresh object (respawnObject steps 2 and 3).
void launchObject(int slot);
