// The generated picture file: its size, the colour contract the game's drawing
// code relies on, and the shape of the art (glyph area, hero outline and walk).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int N = 30;
using Record = std::array<uint8_t, N * N>;

// Cuts the file into records of 900 bytes, so 137700 bytes give 153. Bytes left over at the end
// are dropped here, but the bytes result still counts them, which lets the size test notice. A
// file that cannot be opened gives no records, so the tests assert the count before they index.
std::vector<Record> loadRecords(size_t& bytes) {
  std::ifstream in(std::string(QUORBLEX_DATA_DIR) + "/quorblex.pic", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes = data.size();
  std::vector<Record> records(data.size() / (N * N));
  for (size_t r = 0; r < records.size(); ++r)
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(r * N * N), N * N, records[r].begin());
  return records;
}

// Anything outside the record reads as transparent, so a body pixel on the border counts as having
// no outline on that side.
uint8_t at(const Record& s, int u, int v) { return (u < 0 || v < 0 || u >= N || v >= N) ? 0 : s[u + N * v]; }

int differing(const Record& a, const Record& b) {
  int n = 0;
  for (int i = 0; i < N * N; ++i) n += a[i] != b[i];
  return n;
}

class PictureArt : public testing::Test {
 protected:
  // Loaded once for the whole suite into static members; the tests only read them.
  static void SetUpTestSuite() { records_ = loadRecords(bytes_); }

  // bank 0 right, 1 down, 2 up.
  static const Record& hero(int bank, int frame) { return records_[4 * frame + bank]; }
  // The first 144 records come in groups of four, three hero banks and then a glyph; the other
  // glyphs follow in a row. Glyph 35 is record 143, glyph 36 is record 144 and glyph 44 is record
  // 152, the last one.
  static const Record& glyph(int g) { return records_[g < 36 ? 4 * g + 3 : 144 + (g - 36)]; }

  static size_t bytes_;
  static std::vector<Record> records_;
};
size_t PictureArt::bytes_ = 0;
std::vector<Record> PictureArt::records_;

TEST_F(PictureArt, FileHoldsExactly153Records) {
  EXPECT_EQ(bytes_, 137700u);
  ASSERT_EQ(records_.size(), 153u);
}

TEST_F(PictureArt, HeroAndGlyphRecordsKeepToTheirColours) {
  ASSERT_EQ(records_.size(), 153u);
  for (int r = 0; r < 153; ++r) {
    // The test for 144 has to be there because the groups of four end at that point: record 150 is
    // a glyph although 150 % 4 is 2.
    bool isGlyph = r >= 144 || r % 4 == 3;
    uint8_t lo = isGlyph ? 225 : 220, hi = isGlyph ? 230 : 224;
    for (uint8_t p : records_[r])
      if (p != 0 && (p < lo || p > hi)) {
        ADD_FAILURE() << "record " << r << " has colour " << int(p);
        // One wrong colour is enough to report a record; going on would add a failure for each
        // further pixel.
        break;
      }
  }
}

TEST_F(PictureArt, GlyphsStayInTheirDrawnAreaAndAreEmbossedWithAnOutline) {
  ASSERT_EQ(records_.size(), 153u);
  std::set<Record> seen;
  for (int g = 0; g < 45; ++g) {
    const Record& s = glyph(g);
    std::set<uint8_t> colours;
    for (int v = 0; v < N; ++v)
      for (int u = 0; u < N; ++u) {
        uint8_t p = at(s, u, v);
        if (p == 0) continue;
        colours.insert(p);
        // Flying objects and big text draw only the top left 24 x 24 (the lives
        // digit draws all 30 x 30, so nothing may lie outside it either).
        EXPECT_TRUE(u < 24 && v < 24) << "glyph " << g << " pixel at " << u << "," << v;
        // Rows 0 and 23 stay empty: the score's row 0 lands on the playfield
        // frame and the word line's row 23 below the status bar's cleared band.
        EXPECT_TRUE(v >= 1 && v <= 22) << "glyph " << g << " reaches row " << v;
        // Outline pixels may touch transparency. Every other pixel needs all eight neighbours
        // filled, diagonals included, which is stricter than the four sides asked of the hero.
        if (p == 225) continue;
        for (int dv = -1; dv <= 1; ++dv)
          for (int du = -1; du <= 1; ++du)
            EXPECT_NE(at(s, u + du, v + dv), 0)
                << "glyph " << g << " body pixel " << u << "," << v << " touches transparency";
      }
    EXPECT_TRUE(colours.count(225) && colours.count(226) && (colours.count(229) || colours.count(230)))
        << "glyph " << g << " lacks its outline, dark or light edge";
    // The set compares whole records, so two glyphs must differ in at least one pixel.
    EXPECT_TRUE(seen.insert(s).second) << "glyph " << g << " repeats an earlier one";
  }
}

TEST_F(PictureArt, HeroFramesFillTheirBoxInsideABlackOutline) {
  ASSERT_EQ(records_.size(), 153u);
  for (int bank = 0; bank < 3; ++bank)
    for (int f = 0; f < 36; ++f) {
      const Record& s = hero(bank, f);
      // With these start values an empty frame gets a height of -1 - 30 + 1 = -30 and fails the
      // check below.
      int filled = 0, top = N, bottom = -1;
      for (int v = 0; v < N; ++v)
        for (int u = 0; u < N; ++u) {
          uint8_t p = at(s, u, v);
          if (p == 0) continue;
          ++filled;
          top = std::min(top, v);
          bottom = std::max(bottom, v);
          if (p == 220) continue;
          // Only the four direct neighbours count, so the outline may step diagonally.
          bool closed = at(s, u - 1, v) && at(s, u + 1, v) && at(s, u, v - 1) && at(s, u, v + 1);
          EXPECT_TRUE(closed) << "bank " << bank << " frame " << f << " pixel " << u << "," << v << " has no outline";
        }
      // A quarter of the box is 225 pixels.
      EXPECT_GE(filled, N * N / 4) << "bank " << bank << " frame " << f;
      EXPECT_GE(bottom - top + 1, 26) << "bank " << bank << " frame " << f;
    }
}

TEST_F(PictureArt, HeroWalkIsOneSmoothCycle) {
  ASSERT_EQ(records_.size(), 153u);
  for (int bank = 0; bank < 3; ++bank) {
    int largestStep = 0;
    std::set<Record> distinct;
    for (int f = 0; f < 36; ++f) {
      distinct.insert(hero(bank, f));
      // The step from frame 35 back to 0 is left out of the maximum, because it is measured
      // against that maximum below.
      if (f < 35) largestStep = std::max(largestStep, differing(hero(bank, f), hero(bank, f + 1)));
    }
    // Frame 35 leads back into frame 0 no more abruptly than any step within the cycle.
    EXPECT_LE(differing(hero(bank, 35), hero(bank, 0)), largestStep) << "bank " << bank;
    // Frames may repeat: 12 different pictures in 36 frames allow each to stand for three.
    EXPECT_GE(distinct.size(), 12u) << "bank " << bank << " hardly moves";
  }
}

// Searches upwards from the bottom row within columns u0 to u1, both included. Empty columns give
// -1.
int lowestRow(const Record& s, int u0, int u1) {
  for (int v = N - 1; v >= 0; --v)
    for (int u = u0; u <= u1; ++u)
      if (at(s, u, v)) return v;
  return -1;
}

TEST_F(PictureArt, StandingPoseHasBothFeetDownWhileTheWalkLiftsThem) {
  ASSERT_EQ(records_.size(), 153u);
  // Bank 1 frame 12 is record 49. The box is split into columns 0 to 14 and 15 to 29, one half for
  // each foot.
  const Record& standing = hero(1, 12);
  EXPECT_EQ(lowestRow(standing, 0, 14), lowestRow(standing, 15, 29));
  int lifted = 0;
  // Each comparison adds 1 when the halves end on different rows, so lifted counts frames with one
  // foot higher than the other.
  for (int f = 0; f < 36; ++f) lifted += lowestRow(hero(1, f), 0, 14) != lowestRow(hero(1, f), 15, 29);
  EXPECT_GE(lifted, 12);
}

TEST_F(PictureArt, StatusBarIconShowsHeadAndShouldersInItsTopTwentyRows) {
  ASSERT_EQ(records_.size(), 153u);
  const Record& icon = hero(0, 7);
  int top = 0, all = 0, skin = 0, below = 0;
  for (int v = 0; v < N; ++v)
    for (int u = 0; u < N; ++u) {
      if (!at(icon, u, v)) continue;
      ++all;
      if (v < 20) ++top;
      if (v < 20 && at(icon, u, v) == 224) ++skin;
      // Counts row 19 alone, the last of the twenty rows, and not the rows under it.
      if (v == 19) ++below;
    }
  EXPECT_GE(top * 2, all);  // the big head is most of him
  EXPECT_GE(skin, 30);      // his face
  EXPECT_GE(below, 6);      // the shoulders reach the cut
}

}  // namespace
