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
void addRandomObject();
// The slots in play, 1..objectsInPlay(): objectCount, never more than the slots there are.
int objectsInPlay();
// A fresh velocity, then an entry place just off one of the four edges; the
// kind stays as it is.
void launchObject(int slot);
