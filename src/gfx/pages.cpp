// The standard framed page and the intro page.
#include "gfx/pages.h"

#include <cstdint>
#include <string_view>

#include "base/keyboard.h"
#include "gfx/fonts.h"
#include "gfx/screen.h"

namespace {

struct PageLine {
  int16_t x, y;
  std::string_view text;
};

// The double quote in the sixth line is the font's apostrophe.
constexpr PageLine INTRO_LINES[] = {
    {80, 60, "Hubert Pimkel is lost in his dreams..."},
    {30, 70, "There are letters floating all around him, making him"},
    {30, 80, "dizzy and even more confused then he already was."},
    {30, 90, "Help him collect letters, in the right order, to make words."},
    {30, 100, "The longer the word, the higher the score, but..."},
    {30, 110, "...don\"t try to make words longer than five letters,"},
    {80, 120, "IT WILL BLOW HUBS BRAIN!!!"},
    {30, 135, "Use the arrows to move, press F1 for help, F2 to toggle"},
    {30, 145, "the sound or F3 to enter the speed menu. "},
    {30, 160, "ESC quits the game."},
    {220, 168, "press a key..."},
};

}  // namespace

void showStandardPage() {
  paintRampPage();
  // The panel takes the ramp shifted by 29 rows, 49 at its top to 199 at its
  // bottom, so it stands out from the background around it.
  fillRampRows(25, 20, 170, 270, 29, BackBuffer);
  drawFrame(25, 20, 294, 170, BackBuffer);
  drawBigText("quorblexia", 60, 24, 1, BackBuffer);
  copyPage(BackBuffer, VIDEO_PAGE);
}

void showIntroPage() {
  showStandardPage();
  for (const PageLine& line : INTRO_LINES) drawShadowText(line.text, line.x, line.y, BackBuffer);
  copyPage(BackBuffer, VIDEO_PAGE);
  waitKey();
}
