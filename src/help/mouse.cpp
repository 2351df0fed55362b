// The mouse layer: the driver's functions 0, 3, 7 and 8 and the conversion
// between driver units and screen pixels (the driver counts 640 across and,
// in this program, twice the rows down, so both axes are shifted).
#include "help/mouse.h"

#include "host/pc/host.h"

MouseDriver mouseDriver = {false, 0};

namespace {

constexpr uint16_t DRIVER_RESET = 0;
constexpr uint16_t DRIVER_STATUS = 3;
constexpr uint16_t DRIVER_X_RANGE = 7;
constexpr uint16_t DRIVER_Y_RANGE = 8;

// The shift is only ever 1, but a byte can hold more than a 16-bit value has
// bits; such a shift gives 0 instead of an undefined result.
uint16_t toScreen(uint16_t driverValue) {
  return mouseDriver.mouseShift < 16 ? static_cast<uint16_t>(driverValue >> mouseDriver.mouseShift) : 0;
}

uint16_t toDriver(int16_t screenValue) {
  const auto v = static_cast<uint16_t>(screenValue);
  return mouseDriver.mouseShift < 16 ? static_cast<uint16_t>(v << mouseDriver.mouseShift) : 0;
}

MouseRegisters driverStatus() {
  MouseRegisters regs;
  regs.ax = DRIVER_STATUS;
  hostMouseInterrupt(regs);
  return regs;
}

}  // namespace

void probeMouse() {
  MouseRegisters regs;
  regs.ax = DRIVER_RESET;
  hostMouseInterrupt(regs);
  mouseDriver.mousePresent = regs.ax == 0xFFFF;
}

void initMouse() {
  probeMouse();
  mouseDriver.mouseShift = 1;
}

uint16_t mouseX() { return toScreen(driverStatus().cx); }

uint16_t mouseY() { return toScreen(driverStatus().dx); }

// Only the left button counts.
bool mouseButton() { return mouseDriver.mousePresent && (driverStatus().bx & 1) != 0; }

void setMouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!mouseDriver.mousePresent) return;
  MouseRegisters regs;
  regs.ax = DRIVER_X_RANGE;
  regs.cx = toDriver(x1);
  regs.dx = toDriver(x2);
  hostMouseInterrupt(regs);
  regs = MouseRegisters{};
  regs.ax = DRIVER_Y_RANGE;
  regs.cx = toDriver(y1);
  regs.dx = toDriver(y2);
  hostMouseInterrupt(regs);
}
