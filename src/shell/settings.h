// The settings file c:\zentrova\quorblex\quorblex.cfg and the sound question.
#pragma once

#include <cstdint>

// What the settings file says, for the whole run.
struct RunSettings {
  int16_t musicEnabled;  // 1 when background music is wanted
};
extern RunSettings runSettings;

void loadSettings();
