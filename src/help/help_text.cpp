// The help viewer's constant pictures and text: the story with the key
// legend, the mouse pointer and the four scroll-bar icons.
#include <initializer_list>

#include "help/help_viewer.h"

// The small font draws the double quote as a tick, so it stands in for the
// apostrophe. Every line keeps to the font's characters and fits the text
// window (x 31..280).
const char* const HelpText[HELP_LINES] = {
    /*  0 */ "",
    /*  1 */ "Be warned: this is not an easy game! Read all of the",
    /*  2 */ "instructions thoroughly, then consult a physician.",
    /*  3 */ "",
    /*  4 */ "One day Hubert Pimkel discovered that he suffers from",
    /*  5 */ "a mysterious disease called Quorblexia. Luckily, it",
    /*  6 */ "is said not to be contagious.",
    /*  7 */ "",
    /*  8 */ "Patients with quorblexia keep seeing letters flying",
    /*  9 */ "around them, day and night. Hubert\"s psychiatrist",
    /* 10 */ "says there is only one way to cure him: Hubert has",
    /* 11 */ "to make words out of those letters. Only words of",
    /* 12 */ "3, 4 or 5 letters will do, and the letters have to",
    /* 13 */ "be collected in the right order, one by one, just",
    /* 14 */ "the way the word is spelled.",
    /* 15 */ "",
    /* 16 */ "But beware! Bumping into a letter that makes a",
    /* 17 */ "combination that does not exist will worsen his",
    /* 18 */ "health. When the letters make a real word, stars",
    /* 19 */ "come crossing the screen. Hubert may then bump into",
    /* 20 */ "a star to accept the word, or bump into another",
    /* 21 */ "letter to make the word even longer. The longer the",
    /* 22 */ "word, the higher the score, and the better Hubert\"s",
    /* 23 */ "health gets. A word of five letters is the best",
    /* 24 */ "medicine there is.",
    /* 25 */ "",
    /* 26 */ "Now and then letters come along that Hubert cannot",
    /* 27 */ "use. How to evade them? There is only one",
    /* 28 */ "solution: EYES CLOSED! Hubert closes his eyes for a",
    /* 29 */ "little while, and as long as his eyes are closed he",
    /* 30 */ "walks right through the letters without picking up",
    /* 31 */ "a single one. When his eyes open again, he had",
    /* 32 */ "better watch where he is going.",
    /* 33 */ "",
    /* 34 */ "The minus sign that sometimes floats by clears all",
    /* 35 */ "the letters Hubert has collected so far. Other",
    /* 36 */ "mysterious signs fly around as well. Nobody really",
    /* 37 */ "knows what they are good for, so try them out",
    /* 38 */ "cautiously and see for yourself what becomes of",
    /* 39 */ "poor Hubert.",
    /* 40 */ "",
    /* 41 */ "This exercise will cure his illness, and it will",
    /* 42 */ "cure his proverbial stupidity as well. But Hubert",
    /* 43 */ "cannot do it alone: he needs your guiding hand.",
    /* 44 */ "Good luck, and take good care of Hubert!",
    /* 45 */ "",
    /* 46 */ "                 Keys:",
    /* 47 */ "",
    /* 48 */ "",
    /* 49 */ "ARROWS  ENTER   SPACE     ESC  TAB   F1     F2      F3",
    /* 50 */ "",
    /* 51 */ " move    stop close eyes  quit  run  help  sound  speed",
    /* 52 */ "",
    /* 53 */ "",
    /* 54 */ "",
    /* 55 */ "",
};

namespace {

// A run of pixels on row dy, columns dxFrom..dxTo, engraved with value v.
struct Engraving {
  int dy, dxFrom, dxTo;
  uint8_t v;
};

// The raised knob all icons share: 26 on the anti-diagonal, brighter
// towards the top-left edges (31 at the corner), darker towards the
// bottom-right (21 at the corner); then the symbol's pixels.
constexpr HelpIcon bevelledIcon(std::initializer_list<Engraving> symbol) {
  HelpIcon icon{};
  constexpr int last = HELP_ICON_SIZE - 1;
  for (int dy = 0; dy < HELP_ICON_SIZE; ++dy) {
    for (int dx = 0; dx < HELP_ICON_SIZE; ++dx) {
      int v = 26;
      if (dx + dy < last) v = 31 - (dx < dy ? dx : dy);
      if (dx + dy > last) v = 21 + (last - dx < last - dy ? last - dx : last - dy);
      icon[dx + HELP_ICON_SIZE * dy] = static_cast<uint8_t>(v);
    }
  }
  for (const Engraving& e : symbol) {
    for (int dx = e.dxFrom; dx <= e.dxTo; ++dx) icon[dx + HELP_ICON_SIZE * e.dy] = e.v;
  }
  return icon;
}

}  // namespace

// The pointer, an arrow with its tip at the hot spot, row by row from the top
// (. transparent, o outline = 1, w fill = 2):
//   ooooooo.
//   owwwwo..
//   owwwo...
//   owwwwo..
//   owowwwo.
//   oo.owwwo
//   o...owo.
//   .....o..
// stored column by column, byte dx * 8 + dy.
const uint8_t CursorMask[64] = {
    1, 1, 1, 1, 1, 1, 1, 0,  // dx = 0
    1, 2, 2, 2, 2, 1, 0, 0,  // dx = 1
    1, 2, 2, 2, 1, 0, 0, 0,  // dx = 2
    1, 2, 2, 2, 2, 1, 0, 0,  // dx = 3
    1, 2, 1, 2, 2, 2, 1, 0,  // dx = 4
    1, 1, 0, 1, 2, 2, 2, 1,  // dx = 5
    1, 0, 0, 0, 1, 2, 1, 0,  // dx = 6
    0, 0, 0, 0, 0, 1, 0, 0,  // dx = 7
};

constinit const HelpIcon thumbIcon = bevelledIcon({});

constinit const HelpIcon upIcon = bevelledIcon({
    {2, 5, 5, 23},
    {3, 4, 6, 24},
    {4, 3, 3, 24},
    {4, 4, 5, 25},
    {4, 7, 7, 28},
    {5, 2, 2, 23},
    {5, 3, 3, 24},
    {5, 4, 4, 25},
    {5, 6, 6, 27},
    {5, 7, 7, 28},
    {5, 8, 8, 29},
    {6, 5, 6, 27},
    {7, 4, 6, 28},
    {8, 4, 6, 29},
});

constinit const HelpIcon downIcon = bevelledIcon({
    {2, 4, 6, 23},
    {3, 4, 6, 24},
    {4, 4, 5, 25},
    {5, 2, 2, 23},
    {5, 3, 3, 24},
    {5, 4, 4, 25},
    {5, 6, 6, 27},
    {5, 7, 7, 28},
    {5, 8, 8, 29},
    {6, 3, 3, 24},
    {6, 5, 6, 27},
    {6, 7, 7, 28},
    {7, 4, 6, 28},
    {8, 5, 5, 29},
});

constinit const HelpIcon closeIcon = bevelledIcon({
    {4, 2, 2, 23},
    {4, 3, 3, 24},
    {4, 4, 5, 25},
    {4, 7, 7, 28},
    {4, 8, 8, 29},
    {5, 2, 2, 23},
    {5, 3, 3, 24},
    {5, 4, 4, 25},
    {5, 6, 6, 27},
    {5, 7, 7, 28},
    {5, 8, 8, 29},
    {6, 2, 2, 23},
    {6, 3, 3, 24},
    {6, 5, 6, 27},
    {6, 7, 7, 28},
    {6, 8, 8, 29},
});
