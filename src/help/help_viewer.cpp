// The help viewer: the story and the key legend in a scrolling window with
// a scroll bar, worked by keys or by clicks, with a pointer of its own drawn
// straight onto the screen.
#include "help/help_viewer.h"

#include "game/status_bar.h"
#include "gfx/colours.h"
#include "gfx/fonts.h"
#include "gfx/pages.h"
#include "gfx/screen.h"
#include "help/mouse.h"
#include "host/pc/host.h"

namespace {

HelpView view = {0};

constexpr int16_t ICON_X = 283;

// The screen pixels under the pointer, in CursorMask's order, and where.
uint8_t cursorSave[64];
int16_t cursorX = 0, cursorY = 0;

// The viewer's mouse range keeps the whole pointer on the screen; pixels
// outside it are skipped all the same, so a pointer placed under another
// range can never reach past a row or past VIDEO_PAGE.
bool onScreen(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

void drawIcon(const HelpIcon& icon, int16_t y) {
  for (int dy = 0; dy < HELP_ICON_SIZE; ++dy) {
    for (int dx = 0; dx < HELP_ICON_SIZE; ++dx) {
      const uint8_t v = icon[dx + HELP_ICON_SIZE * dy];
      putPixel(static_cast<int16_t>(ICON_X + dx), static_cast<int16_t>(y + dy), static_cast<uint8_t>(3 * v - 45),
               BackBuffer);
    }
  }
}

bool leavesWaiting(KeyCode k) { return k == KEY_ESC || k == '2' || k == '8' || k == SCAN_UP || k == SCAN_DOWN; }

void waitForScrollKey() {
  do {
    eraseMouseCursor();
    pollKey();
    drawMouseCursor();
    waitRetrace();
    const KeyCode click = helpClickKey();
    if (click != NO_KEY) keyboard.lastKey = click;
  } while (!leavesWaiting(keyboard.lastKey));
}

}  // namespace

void drawMouseCursor() {
  if (!mouseDriver.mousePresent) return;
  cursorX = static_cast<int16_t>(mouseX());
  cursorY = static_cast<int16_t>(mouseY());
  for (int dx = 0; dx < 8; ++dx) {
    for (int dy = 0; dy < 8; ++dy) {
      const int x = cursorX + dx, y = cursorY + dy;
      if (!onScreen(x, y)) continue;
      const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
      cursorSave[dx * 8 + dy] = getPixel(px, py, VIDEO_PAGE);
      const uint8_t m = CursorMask[dx * 8 + dy];
      if (m == 1) putPixel(px, py, HERO_BROWN, VIDEO_PAGE);
      if (m == 2) putPixel(px, py, HERO_WHITE, VIDEO_PAGE);
    }
  }
}

void eraseMouseCursor() {
  if (!mouseDriver.mousePresent) return;
  for (int dx = 0; dx < 8; ++dx) {
    for (int dy = 0; dy < 8; ++dy) {
      const int x = cursorX + dx, y = cursorY + dy;
      if (!onScreen(x, y)) continue;
      putPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), cursorSave[dx * 8 + dy], VIDEO_PAGE);
    }
  }
}

int16_t thumbRow(int16_t position) { return static_cast<int16_t>(75 + position / 6); }

void drawHelpPage() {
  fillRampRows(25, 20, 170, 270, 29, BackBuffer);

  // The lines that can reach the window; what falls outside it is covered
  // by the fills below.
  const int first = view.scrollPos / 10;
  for (int line = first; line <= first + 12; ++line) {
    if (line < 0 || line >= HELP_LINES) continue;
    drawShadowText(HelpText[line], 30, static_cast<int16_t>(53 + 10 * line - view.scrollPos), BackBuffer);
  }
  fillRampRows(26, 30, 50, 268, 29, BackBuffer);
  fillRampRows(26, 171, 183, 268, 0, BackBuffer);
  fillSpan(25, 170, 270, 199, BackBuffer);

  drawFrame(25, 20, 294, 49, BackBuffer);    // the title
  drawFrame(25, 50, 281, 170, BackBuffer);   // the text window
  drawFrame(282, 50, 294, 62, BackBuffer);   // the close button
  drawFrame(282, 63, 294, 170, BackBuffer);  // the scroll bar

  drawIcon(closeIcon, 51);
  drawIcon(upIcon, 64);
  drawIcon(downIcon, 159);
  drawIcon(thumbIcon, thumbRow(view.scrollPos));

  drawBigText("quorblexia", 60, 24, 1, BackBuffer);

  waitRetrace();
  copyPage(BackBuffer, VIDEO_PAGE);
  drawMouseCursor();
}

// The click area of the down button starts two rows above its icon.
KeyCode helpClickKey() {
  if (!mouseButton()) return NO_KEY;
  const uint16_t x = mouseX();
  if (x < 280 || x > 294) return NO_KEY;
  KeyCode key = NO_KEY;
  uint16_t y = mouseY();
  if (y >= 51 && y <= 61) key = KEY_ESC;
  y = mouseY();
  if (y >= 64 && y <= 74) key = '8';
  y = mouseY();
  if (y >= 157 && y <= 169) key = '2';
  return key;
}

int16_t scrolledPosition(int16_t position, KeyCode key, SpeedMode speed) {
  const int step = 3 + 2 * speed;
  int p = position;
  if (key == '2' || key == SCAN_DOWN) p = p + step > HELP_SCROLL_MAX ? HELP_SCROLL_MAX : p + step;
  if (key == '8' || key == SCAN_UP) p = p - step < 0 ? 0 : p - step;
  return static_cast<int16_t>(p);
}

void showHelp() {
  setMouseRange(0, 0, 311, 191);  // the whole 8 x 8 pointer stays on the screen
  mouseDriver.mouseShift = 1;
  showStandardPage();
  view.scrollPos = 0;

  for (;;) {
    drawHelpPage();
    waitForScrollKey();
    if (keyboard.lastKey == KEY_ESC) break;
    view.scrollPos = scrolledPosition(view.scrollPos, keyboard.lastKey, playState.speedMode);
  }

  // The Esc (typed or clicked) must not reach the frame loop.
  flushKeys();
  drawStatusBar();
  showWord();
}

HelpView& helpView() { return view; }
