#include "base/keyboard.h"

#include "host/pc/host.h"

Keyboard keyboard = {0};

void pollKey() {
  keyboard.lastKey = NO_KEY;
  if (!hostKeyPressed()) return;
  keyboard.lastKey = hostReadKey();
  // An extended key arrives as 0 and then its scan code; the scan code is the key.
  if (keyboard.lastKey == 0) keyboard.lastKey = hostReadKey();
}

void flushKeys() {
  do {
    pollKey();
  } while (keyboard.lastKey != NO_KEY);
}

void waitKey() {
  do {
    pollKey();
  } while (keyboard.lastKey == NO_KEY);
  flushKeys();
}
