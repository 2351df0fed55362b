#include "make_pic/contact_sheet.h"

#include <cstdint>
#include <string_view>

#include "gfx/palette.h"
#include "host/files/png_file.h"
#include "make_pic/glyphs.h"

namespace art {
namespace {

constexpr int SCALE = 3;
constexpr int COLUMNS = 12;  // three frames of the four interleaved banks per row
constexpr int CELL_W = SIZE * SCALE + 6, LABEL_H = 14, CELL_H = SIZE * SCALE + LABEL_H + 4;
constexpr int MARGIN = 8;
constexpr int FIELD_W = 320, FIELD_H = 236;  // a stretch of playfield, shown at SCALE
constexpr uint32_t SHEET_GREY = 0x303038, CHECK_A = 0x8c8c8c, CHECK_B = 0xa8a8a8, LABEL = 0xf0f0f0;

uint32_t paletteRgb(int entry) {
  uint8_t r = 0, g = 0, b = 0;
  if (!plannedColour(entry, r, g, b)) return 0xff00ff;  // a colour the art must not use
  auto to8 = [](uint8_t c) { return static_cast<uint32_t>((c << 2) | (c >> 4)); };
  return (to8(r) << 16) | (to8(g) << 8) | to8(b);
}

// Three by five digits for the record numbers.
constexpr uint16_t DIGITS[10] = {0x7b6f, 0x2c97, 0x73e7, 0x73cf, 0x5bc9, 0x79cf, 0x79ef, 0x7249, 0x7bef, 0x7bcf};

class Sheet {
 public:
  Sheet(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, SHEET_GREY) {}
  void put(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = c;
  }
  void block(int x, int y, int w, int h, uint32_t c) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) put(x + i, y + j, c);
  }
  void number(int x, int y, int n) {
    std::string s = std::to_string(n);
    for (char ch : s) {
      uint16_t bits = DIGITS[ch - '0'];
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
          if (bits & (1 << (14 - 3 * r - c))) block(x + 2 * c, y + 2 * r, 2, 2, LABEL);
      x += 8;
    }
  }
  bool save(const std::string& path) const { return writePngRgb(path, w_, h_, px_.data()); }

 private:
  int w_, h_;
  std::vector<uint32_t> px_;
};

// A 320 x 200 page of palette indices: the playfield's ramp background with
// glyphs and hero frames drawn over it as the game draws them.
class Field {
 public:
  Field() : px_(FIELD_W * FIELD_H) {
    for (int y = 0; y < FIELD_H; ++y)
      for (int x = 0; x < FIELD_W; ++x) px_[y * FIELD_W + x] = static_cast<uint8_t>(y % 200);
  }
  void sprite(const SpriteImage& s, int x, int y, int w, int h, int add, bool mirror) {
    for (int v = 0; v < h; ++v)
      for (int u = 0; u < w; ++u) {
        uint8_t p = s.at(mirror ? SIZE - 1 - u : u, v);
        int px = x + u, py = y + v;
        if (p != 0 && px >= 0 && py >= 0 && px < FIELD_W && py < FIELD_H)
          px_[py * FIELD_W + px] = static_cast<uint8_t>(p + add);
      }
  }
  void bigText(std::string_view text, int x, int y, int set, const std::vector<SpriteImage>& glyphs) {
    constexpr std::string_view SIGNS = "?!/-+*:,.";
    for (char c : text) {
      int g = -1;
      if (c >= 'A' && c <= 'Z') g = c - 'A';
      if (c >= '0' && c <= '9') g = 26 + (c - '0');
      if (auto k = SIGNS.find(c); k != std::string_view::npos) g = 36 + static_cast<int>(k);
      if (g < 0) {
        x += 15;
        continue;
      }
      sprite(glyphs[g], x, y, GLYPH_AREA, GLYPH_AREA, 6 * set, false);
      x += 20;
    }
  }
  uint8_t at(int x, int y) const { return px_[y * FIELD_W + x]; }

 private:
  std::vector<uint8_t> px_;
};

}  // namespace

bool writeContactSheet(const std::string& path, const std::vector<SpriteImage>& records) {
  if (records.size() != 153) return false;  // the strip below picks records by their place
  int rows = (static_cast<int>(records.size()) + COLUMNS - 1) / COLUMNS;
  int gridH = rows * CELL_H;
  int w = 2 * MARGIN + COLUMNS * CELL_W;
  int fieldX = MARGIN, fieldY = MARGIN + gridH + MARGIN;
  int h = fieldY + FIELD_H * SCALE + MARGIN;
  if (w < FIELD_W * SCALE + 2 * MARGIN) w = FIELD_W * SCALE + 2 * MARGIN;
  Sheet sheet(w, h);

  for (size_t r = 0; r < records.size(); ++r) {
    int cx = MARGIN + static_cast<int>(r % COLUMNS) * CELL_W;
    int cy = MARGIN + static_cast<int>(r / COLUMNS) * CELL_H;
    for (int v = 0; v < SIZE; ++v)
      for (int u = 0; u < SIZE; ++u) {
        uint8_t p = records[r].at(u, v);
        uint32_t c = p ? paletteRgb(p) : (((u + v) & 1) ? CHECK_A : CHECK_B);
        sheet.block(cx + u * SCALE, cy + v * SCALE, SCALE, SCALE, c);
      }
    sheet.number(cx, cy + SIZE * SCALE + 3, static_cast<int>(r));
  }

  // The playfield strip: glyphs at the big text's pitch in the three colour
  // sets, and the hero walking in every direction, over the ramp.
  std::vector<SpriteImage> glyphs;
  for (int g = 0; g < GLYPH_COUNT; ++g) glyphs.push_back(records[g < 36 ? 4 * g + 3 : 144 + (g - 36)]);
  Field field;
  field.bigText("ABCDEFGHIJKLMNOP", 0, 4, 0, glyphs);
  field.bigText("QRSTUVWXYZ 0123", 0, 30, 1, glyphs);
  field.bigText("456789 ?!/-+*:,.", 0, 56, 2, glyphs);
  field.bigText("QUIZ JAZZY WORDS", 0, 82, 0, glyphs);
  field.bigText("SCORE: 12,580.", 0, 108, 1, glyphs);
  // The status bar's icon: the top 20 rows of the right-facing frame 7.
  field.sprite(records[4 * 7], 290, 110, SIZE, 20, 0, false);
  // Walking right, down, up and left, every fourth frame.
  for (int i = 0; i < 9; ++i) {
    int f = 4 * i;
    field.sprite(records[4 * f], 4 + 35 * i, 136, SIZE, SIZE, 0, false);
    field.sprite(records[4 * f + 1], 4 + 35 * i, 168, SIZE, SIZE, 0, false);
    if (i < 5)
      field.sprite(records[4 * f + 2], 4 + 35 * i, 202, SIZE, SIZE, 0, false);
    else
      field.sprite(records[4 * (f - 20)], 4 + 35 * i, 202, SIZE, SIZE, 0, true);
  }
  for (int y = 0; y < FIELD_H; ++y)
    for (int x = 0; x < FIELD_W; ++x)
      sheet.block(fieldX + x * SCALE, fieldY + y * SCALE, SCALE, SCALE, paletteRgb(field.at(x, y)));

  return sheet.save(path);
}

}  // namespace art
