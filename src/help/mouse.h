// The mouse layer over the driver (software interrupt 33h).
#pragma once

#include <cstdint>

// The driver as the program found it at start, for the run.
struct MouseDriver {
  bool mousePresent;
  uint8_t mouseShift;
};
extern MouseDriver mouseDriver;

void probeMouse();
void initMouse();
uint16_t mouseX();
uint16_t mouseY();
bool mouseButton();
void setMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
