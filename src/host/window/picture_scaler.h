// Inside the host layer: the picture scaled to its place in the window in one
// pass, from the 8-bit page and its palette (or from a true-colour picture,
// the text screen) straight to the window's pixels.
//
// The look of each scaling is fixed by a per-column and a per-row table of
// (first source pixel, second source pixel, weight of the second), made when
// the size changes; drawing is then only lookups and blends. Sharp scaling is
// the picture enlarged by whole numbers with hard pixel edges and that,
// smoothly, to the area: a pixel blends with its neighbour only along the
// edge where the two meet, so every row and column keeps its width.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

enum class Scaling {
  SHARP,    // whole-number enlargement with hard edges, then smoothly to the area
  INTEGER,  // whole-number enlargement only, letter-boxed
  NEAREST,  // nearest neighbour to the whole area
};

enum class Aspect {
  FOUR_THREE,  // as on a VGA monitor: 320 x 200 (and 720 x 400) fill a 4:3 area
  SQUARE,      // square pixels: 320 x 200 at 16:10, 720 x 400 at 9:5
};

struct PictureRect {
  int x = 0, y = 0, w = 1, h = 1;
  bool operator==(const PictureRect&) const = default;
};

// The largest area of the aspect's shape centred in a window of that many
// pixels (never empty; a pixel to spare goes left and up).
PictureRect letterBox(int windowW, int windowH, int pictureW, int pictureH, Aspect aspect);

// The whole-number factor by which a picture of size `picture` is first
// enlarged to be drawn at size `area` in sharp scaling: the least that
// reaches it, at most 8.
int sharpFactor(int picture, int area);

// The whole-number factors across and down that draw a picture at about
// 4:3 within a window of that many pixels: the most rows that fit, with the
// factor across nearest to 4:3 for them that fits too. 320 x 200 is 5 by 6
// where that fits, else 4 by 5, 3 by 4, 3 by 3 (nearer than 2 by 3), ...
void integerFactors(int windowW, int windowH, int pictureW, int pictureH, int& kx, int& ky);

// Where the picture is drawn in the window: the letter-box, or for integer
// scaling the picture enlarged by integerFactors() (one factor for both,
// the largest that fits the letter-box, with square pixels), centred; a
// letter-box smaller than the picture is filled by it shrunk. Always inside
// the window.
PictureRect pictureArea(int windowW, int windowH, int pictureW, int pictureH, Scaling scaling, Aspect aspect);

// The screen pixel (0..319, 0..199) under window pixel (x, y) when the picture
// is drawn at `area`; points outside it give the nearest edge pixel.
void pixelUnder(const PictureRect& area, int x, int y, int& pixelX, int& pixelY);

// Which parts of a page's row changed: bit c stands for the columns
// c * changeChunk(width) up to the next bit's; 0 for a row that did not.
using ColumnMask = uint64_t;
constexpr ColumnMask EVERY_COLUMN = ~ColumnMask{0};
// The columns one bit of a row's mask stands for: at most 64 bits a row,
// at least 8 columns a bit.
constexpr int changeChunk(int width) { return width > 512 ? (width + 63) / 64 : 8; }

// Marks in changed[] (height masks) the parts of the rows of the page
// (width x height bytes) that differ from shown; every part of every row
// when the palette changed. Returns how many rows it marked.
int markChangedParts(const uint8_t* page, const uint8_t* shown, int width, int height, bool paletteChanged,
                     ColumnMask* changed);

class PictureScaler {
 public:
  // Makes the tables for a picture of pictureW x pictureH drawn at
  // areaW x areaH; does nothing when they are already made for it. True
  // when it made them anew.
  bool configure(int pictureW, int pictureH, int areaW, int areaH, Scaling scaling);

  // Draws the 8-bit page (pictureW x pictureH bytes) through the palette of
  // 0xRRGGBB colours into out, which holds areaH rows of `pitch` pixels.
  void drawPage(const uint8_t* page, const uint32_t palette[256], uint32_t* out, int pitch);
  // A run of the area's rows, first up to (not including) last.
  struct Rows {
    int first = 0, last = 0;
    bool operator==(const Rows&) const = default;
  };
  // The same for the parts of the page that changed (changed[y], pictureH
  // masks from markChangedParts) with the palette unchanged: only the
  // pixels of the area that show a changed part are drawn, the rest of out
  // is left as it was, so that out ends as a whole drawPage would leave it.
  // Returns the runs of the area's rows drawn in, in order.
  std::vector<Rows> drawChangedParts(const uint8_t* page, const uint32_t palette[256], const ColumnMask* changed,
                                     uint32_t* out, int pitch);
  // The same from a true-colour picture (0xRRGGBB per pixel).
  void drawImage(const uint32_t* picture, uint32_t* out, int pitch);

  int areaWidth() const { return areaW_; }
  int areaHeight() const { return areaH_; }

  // One output pixel from source pixels first and second: second weighs
  // weight / 256 (0 means first alone).
  struct Tap {
    uint16_t first = 0, second = 0, weight = 0;
  };
  // The taps of an axis of `source` pixels drawn at `target` pixels.
  static std::vector<Tap> taps(int source, int target, Scaling scaling);

 private:
  // A run of the area's columns, first up to (not including) last.
  struct Span {
    int first = 0, last = 0;
  };
  // Draws in each area row y the columns that show the parts of the source
  // in the mask wanted(rows_[y]) (none for 0); returns the runs of rows
  // drawn in.
  template <typename Pixel, typename Wanted>
  std::vector<Rows> draw(Pixel pixel, Wanted wanted, uint32_t* out, int pitch);
  // The area's columns that show the parts in mask, in order.
  void spansOf(ColumnMask mask, std::vector<Span>& spans) const;
  // A source row of true colour scaled across into line, the whole row.
  void scaleAcross(const uint32_t* source, uint32_t* line) const;

  int pictureW_ = 0, pictureH_ = 0, areaW_ = 0, areaH_ = 0;
  Scaling scaling_ = Scaling::SHARP;
  std::vector<Tap> rows_;
  // The columns' taps as runs: the first source pixel of the area's
  // columns only ever moves right, so source pixel s is the first of
  // columnRun_[s] columns in a row (none when the area skips it). Each is
  // filled with it, at most widestRun_ at a time, and the columns that
  // blend in a second pixel are then mixed (blendColumns_, in order).
  std::vector<uint16_t> columnRun_;
  int widestRun_ = 0;
  struct BlendColumn {
    int x = 0;
    uint16_t second = 0, weight = 0;
  };
  std::vector<BlendColumn> blendColumns_;
  // For each part of a source row (a bit of a ColumnMask): the area's
  // columns that show any of its pixels, first up to (not including) last.
  std::vector<Span> partColumns_;
  // Source rows scaled across, two at a time (the rows a blend needs), with
  // room for the fill's last run to overrun the area's width.
  std::vector<uint32_t> lines_[2];
  int lineRow_[2] = {-1, -1};
  std::vector<uint32_t> mixed_;  // two of them blended, on the way out
};

// A whole true-colour picture scaled to width x height (for screenshots).
std::vector<uint32_t> scaleImage(const std::vector<uint32_t>& picture, int pictureW, int pictureH, int width,
                                 int height, Scaling scaling);

}  // namespace host
