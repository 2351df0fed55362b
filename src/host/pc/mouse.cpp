// The mouse driver's functions 0, 3, 7 and 8 over the pointer the machine
// keeps. The driver counts 640 positions across the 320-pixel screen and
// reports the pointer at twice its pixel position, within the ranges set.
#include <algorithm>

#include "host/pc/host.h"
#include "host/pc/machine.h"

namespace {

void setRange(int& low, int& high, uint16_t cx, uint16_t dx) {
  // The driver takes the bounds as signed numbers, in either order.
  int a = static_cast<int16_t>(cx), b = static_cast<int16_t>(dx);
  low = std::min(a, b);
  high = std::max(a, b);
}

}  // namespace

void hostMouseInterrupt(MouseRegisters& regs) {
  auto& s = host::state();
  host::machine().takeInput();
  // Without a driver the call reaches nothing and the registers stay as they
  // were, so a reset reports no mouse (AX is not 0xFFFF).
  if (!s.mousePresent) return;
  switch (regs.ax) {
    case 0:
      s.rangeX1 = 0;
      s.rangeX2 = 639;
      s.rangeY1 = 0;
      s.rangeY2 = 199;
      regs.ax = 0xFFFF;
      regs.bx = 2;
      break;
    case 3:
      regs.bx = static_cast<uint16_t>(s.mouseButtons & 3);
      regs.cx = static_cast<uint16_t>(std::clamp(2 * s.mouseX, s.rangeX1, s.rangeX2));
      regs.dx = static_cast<uint16_t>(std::clamp(2 * s.mouseY, s.rangeY1, s.rangeY2));
      break;
    case 7: setRange(s.rangeX1, s.rangeX2, regs.cx, regs.dx); break;
    case 8: setRange(s.rangeY1, s.rangeY2, regs.cx, regs.dx); break;
    default: break;
  }
}
