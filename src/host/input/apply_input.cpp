// What a key or mouse event of the queue does to the PC: a key into the
// BIOS buffer, the mouse's position and buttons.
#include "host/input/event_queue.h"
#include "host/pc/machine.h"

namespace host {

bool applyInput(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptEvent::KEY: pushKey(e.ascii, e.scan); return true;
    case ScriptEvent::MOUSE: {
      HostState& s = state();
      s.mouseX = e.x;
      s.mouseY = e.y;
      s.mouseButtons = e.buttons;
      return true;
    }
    default: return false;
  }
}

}  // namespace host
