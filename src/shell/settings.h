// The settings file c:\zentrova\quorblex\quorblex.cfg and the sound question.
#pragma once

#include <cstdint>

// 1 when background music is wanted.
extern int16_t musicEnabled;

void loadSettings();
