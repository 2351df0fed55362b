// The mouse layer over the driver (software interrupt 33h).
#pragma once

#include <cstdint>

extern bool mousePresent;
extern uint8_t mouseShift;

void probeMouse();
void initMouse();
uint16_t mouseX();
uint16_t mouseY();
bool mouseButton();
void setMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
