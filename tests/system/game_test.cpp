// The game rules on the virtual machine: a word collected and accepted with a
// star, a bad word with its message and dissolve at each speed, and four bad
// words to "game over" with its "again?" answered both ways.
//
// The hero walks a fixed pattern through the playfield; with a fixed seed a
// run is the same every time, so a first run finds when something happened
// (from the tones in events.log) and a second run with the same keys snaps
// the screen at those moments. Snaps change nothing in a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

const int LETTER_VALUE[26] = {2, 5, 6, 4, 1, 5, 4, 5, 3, 10, 3, 3, 4, 3, 2, 3, 10, 2, 3, 3, 4, 6, 6, 10, 10, 6};

// ---- Reading glyphs off the screen ------------------------------------------

// The glyph sprites of the build's picture file: glyph i (letters, digits)
// is record 4i + 3, the signs follow from record 144.
class Glyphs {
 public:
  Glyphs() : pic_(readFile(fs::path(QUORBLEX_DATA_DIR) / "quorblex.pic")) {}
  bool loaded() const { return pic_.size() >= 153 * 900; }
  uint8_t pixel(int glyph, int u, int v) const {
    const int record = glyph < 36 ? 4 * glyph + 3 : 144 + (glyph - 36);
    return static_cast<uint8_t>(pic_[static_cast<std::size_t>(record) * 900 + u + 30 * v]);
  }

  // Whether glyph g, drawn at (x, y) in colour set `set` (or `set2`), explains
  // the snap over columns u0..u1, rows v0..v1: every glyph pixel is there in
  // its colour, every empty pixel shows no glyph colour. Burst rings
  // (242..246) that flicker on the screen are passed over.
  bool matches(const VgaSnap& snap, int g, int x, int y, int set, int set2, int u0, int u1, int v0, int v1) const {
    for (int u = u0; u <= u1; ++u)
      for (int v = v0; v <= v1; ++v) {
        const int sx = x + u, sy = y + v;
        if (sx < 0 || sx > 319 || sy < 0 || sy > 199) continue;
        const uint8_t s = snap.pixel(sx, sy);
        if (s >= 242 && s <= 246) continue;
        const uint8_t p = pixel(g, u, v);
        if (p != 0) {
          if (s != p + 6 * set && s != p + 6 * set2) return false;
        } else if (s >= 225 && s <= 236) {
          return false;
        }
      }
    return true;
  }

  // A line of big text: n glyph cells from x on a 20-pixel pitch. Columns
  // 0..3 of a cell may show the cell before it, so they are not compared.
  // Returns "" when some cell matches no glyph.
  std::string readText(const VgaSnap& snap, int x, int y, int n, int firstGlyph, int lastGlyph, int set, int set2,
                       int v0, int v1) const {
    std::string text;
    for (int i = 0; i < n; ++i) {
      const int u1 = i == n - 1 ? 23 : 19;
      int found = -1;
      for (int g = firstGlyph; g <= lastGlyph && found < 0; ++g)
        if (matches(snap, g, x + 20 * i, y, set, set2, 4, u1, v0, v1)) found = g;
      if (found < 0) return "";
      text += found < 26 ? static_cast<char>('A' + found) : static_cast<char>('0' + found - 26);
    }
    return text;
  }

  // The status-bar lines are cleared down to row 198 only, so row 199 keeps
  // the bottom rows of glyphs drawn there before: it is not compared.

  // The word line (80, 176): up to six letters in colour set 1 (or 0 while
  // it flashes).
  std::string readWord(const VgaSnap& snap) const {
    for (int n = 6; n >= 1; --n) {
      std::string w = readText(snap, 80, 176, n, 0, 25, 1, 0, 0, 22);
      if (!w.empty()) return w;
    }
    return "";
  }

  // The score at y 175, its left x by its number of digits; the top row is
  // under the playfield's frame.
  int readScore(const VgaSnap& snap) const {
    const int lefts[6] = {0, 276, 252, 228, 204, 204};
    for (int n = 5; n >= 1; --n) {
      std::string digits = readText(snap, lefts[n], 175, n, 26, 35, 0, 0, 1, 23);
      if (!digits.empty() && (n == 1 || digits[0] != '0')) return std::stoi(digits);
    }
    return -1;
  }

  // The lives digit: the whole width of its 30 x 30 glyph at (40, 176).
  int readLives(const VgaSnap& snap) const {
    for (int d = 0; d <= 9; ++d)
      if (matches(snap, 26 + d, 40, 176, 0, 0, 0, 29, 0, 22)) return d;
    return -1;
  }

 private:
  std::string pic_;
};

// ---- Scripts and what the log shows ---------------------------------------

// The hero walks the eight directions in turn, a new one every 37 frames,
// from the start of the game to the end retrace. Only digit keys are used:
// in a name entry they are typed into the name, at "again?" they are
// ignored, so a run stops at the first game over unless told more.
std::string walkScript(int64_t endRetrace) {
  static const char* const DIRECTIONS[8] = {"3", "9", "1", "7", "6", "2", "4", "8"};
  std::string s = START_GAME;
  int k = 0;
  for (int64_t f = 430; f < endRetrace; f += 37, ++k)
    s += "at " + std::to_string(f) + " key " + DIRECTIONS[k % 8] + "\n";
  return s;
}

std::string endAt(int64_t retrace) { return "at " + std::to_string(retrace) + " end\n"; }

// The tones and tone-offs of a run in order (keys and the rest left out).
struct Tone {
  double ms;
  int hz;  // 0: off
};

std::vector<Tone> tones(const GameRun& run) {
  std::vector<Tone> out;
  for (const GameEvent& e : run.events) {
    if (e.what == "tone off")
      out.push_back({e.ms, 0});
    else if (e.what.rfind("tone ", 0) == 0)
      out.push_back({e.ms, std::stoi(e.what.substr(5))});
  }
  return out;
}

bool near(double a, double b) { return a > b - 0.002 && a < b + 0.002; }

// A bad word's buzz: tone 400..599, `wait` ms, off, `wait` ms, a hundred times.
struct Dissolve {
  std::size_t first;  // index of its first tone
  double start, lastOff;
  int passes;  // tone-on passes: a hundred
};

std::vector<Dissolve> dissolves(const std::vector<Tone>& t, int wait) {
  std::vector<Dissolve> found;
  for (std::size_t i = 0; i + 1 < t.size();) {
    std::size_t j = i;
    int pairs = 0;
    while (j + 1 < t.size() && t[j].hz >= 400 && t[j].hz < 600 && t[j + 1].hz == 0 &&
           near(t[j + 1].ms, t[j].ms + wait) && (pairs == 0 || near(t[j].ms, t[j - 1].ms + wait))) {
      ++pairs;
      j += 2;
    }
    if (pairs >= 100) {
      found.push_back({i, t[i].ms, t[i + 199].ms, pairs});
      i += 200;
    } else {
      i = pairs > 0 ? j : i + 1;
    }
  }
  return found;
}

// The flash of an accepted word: five times 250 Hz up to 1250 Hz and back in
// steps of 50 Hz, 10 ms each, then off. Returns the indices of their starts.
std::vector<std::size_t> wordFlashes(const std::vector<Tone>& t) {
  std::vector<std::size_t> found;
  auto flashAt = [&](std::size_t i) {
    if (i + 43 > t.size()) return false;
    for (int k = 0; k < 42; ++k) {
      const int n = k < 21 ? 5 + k : 25 - (k - 21);
      if (t[i + k].hz != 50 * n || !near(t[i + k].ms, t[i].ms + 10 * k)) return false;
    }
    return t[i + 42].hz == 0 && near(t[i + 42].ms, t[i].ms + 420);
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    bool five = true;
    for (int f = 0; f < 5 && five; ++f)
      five = flashAt(i + 43 * f) && (f == 0 || near(t[i + 43 * f].ms, t[i].ms + 420 * f));
    if (five) {
      found.push_back(i);
      i += 5 * 43 - 1;
    }
  }
  return found;
}

// The first tone of "game over": 975 Hz.
std::size_t gameOverStart(const std::vector<Tone>& t) {
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].hz == 975) return i;
  return t.size();
}

std::string snapAt(int64_t retrace, const std::string& name) {
  return "at " + std::to_string(retrace) + " snap " + name + "\n";
}

// The first of a few fixed seeds whose walk shows what the test needs, with
// that walk's run. The walk of one seed is the same on every run; trying a
// handful keeps a test from hanging on one seed's luck.
template <typename Wanted>
std::pair<uint32_t, GameRun> firstWalk(const std::vector<std::string>& args, int64_t endRetrace, Wanted wanted,
                                       uint32_t firstSeed = 1) {
  for (uint32_t seed = firstSeed; seed < firstSeed + 12; ++seed) {
    RunOptions o;
    o.args = args;
    o.seed = seed;
    o.script = walkScript(endRetrace) + endAt(endRetrace);
    GameRun run = runGame(o);
    if (wanted(run)) return {seed, run};
  }
  return {0, GameRun{}};
}

// ---- A whole word and a star ------------------------------------------------

TEST(GameWord, AStarAcceptsTheWholeWordForItsLetterValues) {
  Glyphs glyphs;
  ASSERT_TRUE(glyphs.loaded());
  // From seed 13 on: the one earlier walk with a flash (seed 9) touches a
  // star while the word line holds a single letter, which is not the case
  // this test is about.
  auto [seed, first] = firstWalk(
      {"-f"}, 30000, [](const GameRun& r) { return !wordFlashes(tones(r)).empty(); }, 13);
  ASSERT_NE(seed, 0u) << "no walk got a word accepted";
  std::vector<Tone> t = tones(first);
  std::vector<std::size_t> flashes = wordFlashes(t);
  RunOptions o;
  o.args = {"-f"};
  o.seed = seed;
  const double start = t[flashes[0]].ms;

  // The flash starts in the frame after the retrace that showed the word
  // whole; it lasts 2.1 s inside that frame.
  const int64_t before = retraceAt(start);
  const int64_t after = retraceAt(start + 2100) + 2;
  o.script = walkScript(30000) + snapAt(before, "before") + snapAt(before + 20, "flash") + snapAt(after, "after") +
             endAt(after + 1);
  GameRun second = runGame(o);
  ASSERT_EQ(second.status, 250) << second.err;
  const std::vector<Tone> t2 = tones(second);
  const std::vector<std::size_t> flashes2 = wordFlashes(t2);
  ASSERT_EQ(flashes2.size(), 1u) << "the second run repeats the first";
  EXPECT_NEAR(t2[flashes2[0]].ms, start, 0.002);

  const VgaSnap b = second.vga("before"), f = second.vga("flash"), a = second.vga("after");
  const std::string word = glyphs.readWord(b);
  ASSERT_GE(word.size(), 3u) << "the word line before the star holds a whole word";
  EXPECT_LE(word.size(), 5u);
  EXPECT_EQ(glyphs.readWord(f), word) << "the flash shows the same word";
  int value = 0;
  for (char c : word) value += LETTER_VALUE[c - 'A'];
  const int scoreBefore = glyphs.readScore(b), scoreAfter = glyphs.readScore(a);
  ASSERT_GE(scoreBefore, 0);
  EXPECT_EQ(scoreAfter, scoreBefore + value) << word << " is worth " << value << " and no bonus";
  EXPECT_EQ(glyphs.readWord(a), "") << "the word line is empty again";
}

// ---- A bad word at each speed -----------------------------------------------

struct SpeedCase {
  const char* name;
  std::vector<std::string> args;
  int wait;  // ms after each dissolve pass
};

class GameBadWordAtSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(GameBadWordAtSpeed, MessageDissolveAndALifeLess) {
  const SpeedCase& c = GetParam();
  Glyphs glyphs;
  ASSERT_TRUE(glyphs.loaded());
  auto [seed, first] = firstWalk(c.args, 20000, [&](const GameRun& r) { return !dissolves(tones(r), c.wait).empty(); });
  ASSERT_NE(seed, 0u) << "no walk came to a bad word";
  std::vector<Tone> t = tones(first);
  std::vector<Dissolve> found = dissolves(t, c.wait);
  RunOptions o;
  o.args = c.args;
  o.seed = seed;
  const Dissolve& d = found[0];
  // A hundred passes with the tone on, a hundred with it off, then a second
  // of silence before the game goes on.
  EXPECT_EQ(d.passes, 100);
  EXPECT_NEAR(d.lastOff - d.start, 199.0 * c.wait, 0.01);
  ASSERT_LT(d.first + 200, t.size());
  EXPECT_GE(t[d.first + 200].ms, d.lastOff + c.wait + 1000 - 0.002) << "nothing sounds during the second of silence";

  // The bad word starts right after the retrace that showed the hopeless
  // letter; the lives digit changes with the next frame after the silence.
  const int64_t shown = retraceAt(d.start);
  const int64_t during = retraceAt(d.start + 50 * c.wait);
  const int64_t after = retraceAt(d.lastOff + c.wait + 1000) + 2;
  o.script = walkScript(20000) + snapAt(shown, "before") + snapAt(during, "during") + snapAt(after, "after") +
             endAt(after + 1);
  GameRun second = runGame(o);
  ASSERT_EQ(second.status, 250) << second.err;
  const std::vector<Dissolve> again = dissolves(tones(second), c.wait);
  ASSERT_FALSE(again.empty());
  EXPECT_NEAR(again[0].start, d.start, 0.002) << "the second run repeats the first";

  const VgaSnap b = second.vga("before"), m = second.vga("during"), a = second.vga("after");
  // "Ai! That will never work!" in 239 with a dark edge of 237 one pixel to
  // the right, on the rows above the pen at 193 ("!" is the tallest), from x 81 on.
  int bright = 0, edge = 0;
  for (int y = 176; y <= 199; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t p = m.pixel(x, y);
      if (p != 237 && p != 239) continue;
      ASSERT_TRUE(y >= 183 && y <= 193 && x >= 81 && x < 200) << "message pixel at " << x << "," << y;
      if (p == 239) ++bright;
      if (p == 237) {
        ++edge;
        EXPECT_EQ(m.pixel(x - 1, y), 239) << "the dark edge lies right of the bright text, at " << x << "," << y;
      }
      EXPECT_NE(b.pixel(x, y), p) << "the message is not there before the bad word";
    }
  EXPECT_GT(bright, 60);
  EXPECT_GT(edge, 20);

  const int livesBefore = glyphs.readLives(b), livesAfter = glyphs.readLives(a);
  ASSERT_GE(livesBefore, 0);
  EXPECT_EQ(livesAfter, livesBefore - 1);
  EXPECT_EQ(glyphs.readWord(a), "") << "the word line is empty after a bad word";
}

INSTANTIATE_TEST_SUITE_P(Game, GameBadWordAtSpeed,
                         testing::Values(SpeedCase{"normal", {}, 25}, SpeedCase{"fast", {"-f"}, 15},
                                         SpeedCase{"turbo", {"-df"}, 5}),
                         [](const testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

TEST(GameBadWord, SilentEffectsKeepTheirWaits) {
  // With "-s" no tone sounds, but the tone is still switched off after every
  // other pass: a hundred offs 2 x 15 ms apart at fast speed.
  auto hundredOffs = [](const GameRun& r) {
    int run = 0;
    double last = -1;
    for (const GameEvent& e : r.events) {
      if (e.what != "tone off") continue;
      run = near(e.ms, last + 30) ? run + 1 : 1;
      last = e.ms;
      if (run == 100) return true;
    }
    return false;
  };
  auto [seed, run] = firstWalk({"-f", "-s"}, 20000, hundredOffs);
  ASSERT_NE(seed, 0u) << "no walk came to a bad word";
  for (const GameEvent& e : run.events) ASSERT_FALSE(e.what.rfind("tone ", 0) == 0 && e.what != "tone off") << e.what;
}

// ---- Closed eyes -------------------------------------------------------------

TEST(GameEyesClosed, TheHeroWalksThroughEverything) {
  // The same walk picks things up with open eyes; with SPACE every 60 frames
  // the eyes never open and no burst ever starts.
  const int64_t end = 8000;
  RunOptions o;
  o.args = {"-f"};
  o.script = walkScript(end) + endAt(end);
  GameRun open = runGame(o);
  ASSERT_EQ(open.status, 250) << open.err;
  ASSERT_NE(open.find("tone 755"), nullptr) << "the walk touches something while the eyes are open";
  for (int64_t f = 425; f < end; f += 60) o.script += "at " + std::to_string(f) + " key Space\n";
  GameRun closed = runGame(o);
  ASSERT_EQ(closed.status, 250) << closed.err;
  EXPECT_EQ(closed.find("tone", true), nullptr) << "a pick-up happened with the eyes closed";
}

// ---- Game over --------------------------------------------------------------

// A walk whose first game ends after exactly four bad words (no extra life
// on the way), found once for all the game-over tests.
struct GameOverWalk {
  uint32_t seed = 0;
  double gameOver = 0;  // first tone of "game over"
  bool found = false;
};

const GameOverWalk& gameOverWalk() {
  static GameOverWalk walk = [] {
    auto badWordsBeforeGameOver = [](const GameRun& r) {
      std::vector<Tone> t = tones(r);
      const std::size_t over = gameOverStart(t);
      int bad = 0;
      for (const Dissolve& d : dissolves(t, 15)) bad += d.first < over;
      return over < t.size() ? bad : -1;
    };
    auto [seed, run] = firstWalk({"-f"}, 30000, [&](const GameRun& r) { return badWordsBeforeGameOver(r) == 4; });
    GameOverWalk w;
    if (seed != 0) {
      std::vector<Tone> t = tones(run);
      w = {seed, t[gameOverStart(t)].ms, true};
    }
    return w;
  }();
  return walk;
}

// Keys for the end of the game: Enter ends a name entry if the score asks
// for one, Space passes its table, and the answer follows; at "again?"
// itself the first two are ignored.
std::string answer(const GameOverWalk& w, const std::string& key) {
  const int64_t at = retraceAt(w.gameOver + 4000);
  return "at " + std::to_string(at) + " key Enter\n" + "at " + std::to_string(at + 70) + " key Space\n" +
         snapAt(at + 140, "again") + "at " + std::to_string(at + 141) + " type " + key + "\n";
}

TEST(GameOver, FourBadWordsAndNoEndsTheProgram) {
  const GameOverWalk& w = gameOverWalk();
  ASSERT_TRUE(w.found) << "no walk ended its first game after four bad words";
  RunOptions o;
  o.args = {"-f"};
  o.seed = w.seed;
  o.script = walkScript(40000) + snapAt(retraceAt(w.gameOver + 300), "banner") + answer(w, "n") +
             endAt(retraceAt(w.gameOver) + 2000);
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 0) << "N ends the program through its exit\n" << run.err;
  std::vector<Tone> t = tones(run);
  const std::size_t over = gameOverStart(t);
  ASSERT_LT(over, t.size());
  EXPECT_NEAR(t[over].ms, w.gameOver, 0.002) << "the run repeats the walk";
  int badWords = 0;
  for (const Dissolve& d : dissolves(t, 15)) badWords += d.first < over;
  EXPECT_EQ(badWords, 4) << "three lives, then the fourth bad word ends the game";

  // "game over" four times, each with twenty falling tones of 20 ms.
  std::size_t i = over;
  for (int b = 0; b < 4; ++b) {
    for (int n = 1; n <= 20; ++n, i += 2) {
      ASSERT_LT(i + 1, t.size());
      EXPECT_EQ(t[i].hz, 1000 - 25 * n) << "flash " << b << " tone " << n;
      EXPECT_EQ(t[i + 1].hz, 0);
      EXPECT_NEAR(t[i + 1].ms - t[i].ms, 20, 0.002);
    }
    if (b < 3) {
      EXPECT_GT(t[i].ms - t[i - 1].ms, 200) << "the empty box shows for 0.2 s between the flashes";
    }
  }

  // The banner over the last picture, and the question on the screen.
  const VgaSnap banner = run.vga("banner");
  EXPECT_EQ(banner.pixel(45, 50), 79) << "banner row 50 in colour 79";
  EXPECT_EQ(banner.pixel(40, 45), 149 - 74) << "the banner's frame";
  int red = 0;
  for (int y = 34; y < 58; ++y)
    for (int x = 70; x < 250; ++x) red += banner.pixel(x, y) >= 237 && banner.pixel(x, y) <= 242;
  EXPECT_GT(red, 200) << "\"game over\" in colour set 2";
  const VgaSnap again = run.vga("again");
  EXPECT_EQ(again.pixel(62, 126), 126) << "the question's box in row colours";
  EXPECT_EQ(again.pixel(60, 100), 149 - 100) << "and its frame";
  int light = 0;
  for (int y = 75; y < 126; ++y)
    for (int x = 100; x < 244; ++x) light += again.pixel(x, y) >= 231 && again.pixel(x, y) <= 236;
  EXPECT_GT(light, 200) << "\"again?\" and \"y/n\" in colour set 1";

  EXPECT_NE(run.find("mode 3"), nullptr) << "the exit sequence returns to text mode";
  const GameEvent* exitEvent = run.find("exit 0");
  ASSERT_NE(exitEvent, nullptr);
  EXPECT_GT(exitEvent->ms, w.gameOver);
}

TEST(GameOver, YesStartsANewGameWithThreeLivesAndNoScore) {
  const GameOverWalk& w = gameOverWalk();
  ASSERT_TRUE(w.found) << "no walk ended its first game after four bad words";
  Glyphs glyphs;
  ASSERT_TRUE(glyphs.loaded());
  RunOptions o;
  o.args = {"-f"};
  o.seed = w.seed;
  const int64_t answered = retraceAt(w.gameOver + 4000) + 141;
  o.script = walkScript(40000) + answer(w, "Y") + snapAt(answered + 3, "new") + endAt(answered + 4);
  GameRun run = runGame(o);
  ASSERT_EQ(run.status, 250) << "the game goes on\n" << run.err;
  EXPECT_EQ(run.find("mode 3"), nullptr);
  const VgaSnap fresh = run.vga("new");
  EXPECT_EQ(glyphs.readLives(fresh), 3);
  EXPECT_EQ(glyphs.readScore(fresh), 0);
  EXPECT_EQ(glyphs.readWord(fresh), "");
}

// ---- Quitting in the frame of a hopeless word --------------------------------

// The walk's bad words, with ESC and "y" typed so that the quit question
// comes in the very frame whose pick-up made the word hopeless. The first
// such quit that reaches "game over" (the score is not 0 by then) is run to
// "again?" and answered `key`. Gives the run, the time of "game over" and
// the time the answer was read; gameOver stays 0 when no walk fits.
struct QuitRun {
  GameRun run;
  double gameOver = 0, answered = 0;
};

QuitRun quitInBadWordFrame(const std::string& key) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    RunOptions o;
    o.args = {"-f"};
    o.seed = seed;
    o.script = walkScript(20000) + endAt(20000);
    GameRun first = runGame(o);
    for (const Dissolve& d : dissolves(tones(first), 15)) {
      // The word was shown by retrace r; its frame read its key just after
      // retrace r - 1. A walk key due then would be read first: not that one.
      const int64_t r = retraceAt(d.start);
      if ((r - 1 - 430) % 37 == 0) continue;
      GameOverWalk w;
      w.seed = seed;
      w.gameOver = r * 1000.0 / 70.086;  // the banner's first tone after its retrace
      o.script = walkScript(40000) + "at " + std::to_string(r - 1) + " key Esc\n" + "at " + std::to_string(r - 1) +
                 " key y\n" + answer(w, key) + endAt(retraceAt(w.gameOver + 4000) + 500);
      GameRun run = runGame(o);
      const std::vector<Tone> t = tones(run);
      const std::size_t over = gameOverStart(t);
      if (over == t.size()) continue;  // a score of 0: the quit went straight to the credits
      EXPECT_NEAR(t[over].ms, w.gameOver, 0.002) << "the quit came in the frame of the hopeless word";
      const std::vector<GameEvent> keys = run.eventsStartingWith("key " + std::to_string(int(key[0])));
      if (keys.empty()) return {std::move(run), t[over].ms, 0};
      return {std::move(run), t[over].ms, keys.back().ms};
    }
  }
  return {};
}

TEST(GameQuit, AHopelessWordOfAQuitGameCostsNothingMore) {
  // "no": the program leaves at once, without the bad-word effect.
  QuitRun no = quitInBadWordFrame("n");
  ASSERT_NE(no.gameOver, 0) << "no walk quit with a score in the frame of a bad word";
  EXPECT_EQ(no.run.status, 0) << "N ends the program\n" << no.run.err;
  ASSERT_GT(no.answered, no.gameOver);
  const std::vector<Tone> t = tones(no.run);
  for (const Dissolve& d : dissolves(t, 15))
    EXPECT_LT(d.start, no.answered) << "a bad-word effect after the quit game's \"again?\"";
  for (const Tone& tone : t) EXPECT_FALSE(tone.hz == 975 && tone.ms > no.answered) << "a second \"game over\"";

  // "yes": the new game starts with its three lives, not with the old word.
  QuitRun yes = quitInBadWordFrame("Y");
  ASSERT_NE(yes.gameOver, 0);
  ASSERT_EQ(yes.run.status, 250) << yes.run.err;
  ASSERT_GT(yes.answered, yes.gameOver);
  for (const Dissolve& d : dissolves(tones(yes.run), 15))
    EXPECT_FALSE(d.start > yes.answered && d.start < yes.answered + 100)
        << "the new game lost a life to the last game's word at " << d.start;
}

}  // namespace
