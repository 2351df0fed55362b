#include "base/keyboard.h"

#include "host/pc/host.h"

KeyCode lastKey = 0;

void pollKey() {
  lastKey = NO_KEY;
  if (!hostKeyPressed()) return;
  lastKey = hostReadKey();
  // An extended key arrives as 0 and then its scan code; the scan code is the key.
  if (lastKey == 0) lastKey = hostReadKey();
}

void flushKeys() {
  do {
    pollKey();
  } while (lastKey != NO_KEY);
}

void waitKey() {
  do {
    pollKey();
  } while (lastKey == NO_KEY);
  flushKeys();
}
