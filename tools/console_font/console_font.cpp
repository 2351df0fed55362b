// console_font FONT.psf.gz OUT.cpp
//
// Turns an 8 x 16 Linux console font (PSF1 or PSF2, gzip-compressed or plain)
// into the C++ table the text screen is drawn with: 256 glyphs of 16 rows in
// code page 437 order. Each code page character is looked up in the font's
// Unicode table; one the font lacks is drawn as '?'; codes 0 and 32 are blank.
//
// The font used by the build, Lat15-VGA16 from Debian's console-setup-linux,
// is in the public domain ("All console fonts are public domain by nature",
// /usr/share/doc/console-setup-linux/copyright); its source BDF font carries
// a permissive MIT-style notice (copyright.fonts.gz in the same folder).

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "host/pc/cp437.h"

namespace {

constexpr int WIDTH = 8;
constexpr int HEIGHT = 16;

struct Font {
  uint32_t glyphCount = 0;
  uint32_t glyphBytes = 0;
  size_t glyphOffset = 0;
  std::map<uint32_t, uint32_t> glyphOf;  // Unicode character -> glyph index
};

bool readWhole(const char* path, std::vector<uint8_t>& data) {
  gzFile in = gzopen(path, "rb");  // reads plain files too
  if (!in) return false;
  uint8_t buffer[65536];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool ok = n == 0;
  gzclose(in);
  return ok;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 character of a PSF2 table; false at a malformed one.
bool nextUtf8(const std::vector<uint8_t>& d, size_t& at, uint32_t& cp) {
  uint8_t b = d[at++];
  int more;
  if (b < 0x80) {
    cp = b;
    return true;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F, more = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F, more = 2;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07, more = 3;
  } else {
    return false;
  }
  for (; more > 0; --more) {
    if (at >= d.size() || (d[at] & 0xC0) != 0x80) return false;
    cp = cp << 6 | (d[at++] & 0x3F);
  }
  return true;
}

// Reads the header and the Unicode table; the message says what is wrong.
bool parse(const std::vector<uint8_t>& d, Font& font, std::string& error) {
  size_t tableAt = 0;
  bool hasTable = false;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    uint8_t mode = d[2];
    font.glyphCount = (mode & 0x01) ? 512 : 256;
    font.glyphBytes = d[3];
    font.glyphOffset = 4;
    hasTable = (mode & 0x06) != 0;
    if (font.glyphBytes != HEIGHT) return error = "not an 8 x 16 font", false;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
    psf2 = true;
    uint32_t headerSize = le32(d, 8);
    hasTable = (le32(d, 12) & 1) != 0;
    font.glyphCount = le32(d, 16);
    font.glyphBytes = le32(d, 20);
    uint32_t height = le32(d, 24), width = le32(d, 28);
    if (width != WIDTH || height != HEIGHT || font.glyphBytes != HEIGHT) return error = "not an 8 x 16 font", false;
    if (headerSize < 32 || headerSize > d.size()) return error = "bad header size", false;
    font.glyphOffset = headerSize;
  } else {
    return error = "not a PSF font", false;
  }
  if (font.glyphCount == 0 || font.glyphCount > 65536) return error = "bad glyph count", false;
  uint64_t glyphsEnd = font.glyphOffset + uint64_t{font.glyphCount} * font.glyphBytes;
  if (glyphsEnd > d.size()) return error = "file cut short", false;
  tableAt = static_cast<size_t>(glyphsEnd);

  if (!hasTable) {
    // No table: the glyphs stand in their own order, taken as Latin-1.
    for (uint32_t g = 0; g < font.glyphCount && g < 256; ++g) font.glyphOf.emplace(g, g);
    return true;
  }
  size_t at = tableAt;
  for (uint32_t g = 0; g < font.glyphCount; ++g) {
    bool inSequence = false;  // a combining sequence names no single character
    for (;;) {
      if (psf2) {
        if (at >= d.size()) return error = "Unicode table cut short", false;
        uint8_t b = d[at];
        if (b == 0xFF) {
          ++at;
          break;
        }
        if (b == 0xFE) {
          ++at;
          inSequence = true;
          continue;
        }
        uint32_t cp;
        if (!nextUtf8(d, at, cp)) return error = "bad UTF-8 in the Unicode table", false;
        if (!inSequence) font.glyphOf.emplace(cp, g);
      } else {
        if (at + 2 > d.size()) return error = "Unicode table cut short", false;
        uint16_t u = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) {
          inSequence = true;
          continue;
        }
        if (!inSequence) font.glyphOf.emplace(u, g);
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_font FONT.psf.gz OUT.cpp\n");
    return 2;
  }
  std::vector<uint8_t> data;
  if (!readWhole(argv[1], data)) {
    std::fprintf(stderr, "console_font: cannot read %s\n", argv[1]);
    return 1;
  }
  Font font;
  std::string error;
  if (!parse(data, font, error)) {
    std::fprintf(stderr, "console_font: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  auto question = font.glyphOf.find('?');
  if (question == font.glyphOf.end()) {
    std::fprintf(stderr, "console_font: %s has no '?'\n", argv[1]);
    return 1;
  }

  std::array<std::array<uint8_t, HEIGHT>, 256> glyphs{};
  int missing = 0;
  for (int c = 0; c < 256; ++c) {
    if (c == 0 || c == 32) continue;  // blank by definition
    auto found = font.glyphOf.find(host::CP437[c]);
    uint32_t g = question->second;
    if (found != font.glyphOf.end()) {
      g = found->second;
    } else {
      ++missing;
    }
    const uint8_t* rows = &data[font.glyphOffset + size_t{g} * font.glyphBytes];
    for (int r = 0; r < HEIGHT; ++r) glyphs[c][r] = rows[r];
  }

  std::string out =
      "// Made by tools/console_font from the console font; do not edit.\n"
      "#include <cstdint>\n\nnamespace host {\n\n"
      "extern const uint8_t TEXT_FONT[256][16];\n"
      "const uint8_t TEXT_FONT[256][16] = {\n";
  char line[160];
  for (int c = 0; c < 256; ++c) {
    out += "    {";
    for (int r = 0; r < HEIGHT; ++r) {
      std::snprintf(line, sizeof line, "0x%02X%s", glyphs[c][r], r + 1 < HEIGHT ? ", " : "");
      out += line;
    }
    std::snprintf(line, sizeof line, "},  // %d\n", c);
    out += line;
  }
  out += "};\n\n}  // namespace host\n";

  std::string temporary = std::string(argv[2]) + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool written = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (file && std::fclose(file) != 0) written = false;
  if (!written || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "console_font: cannot write %s\n", argv[2]);
    return 1;
  }
  if (missing > 0)
    std::fprintf(stderr, "console_font: %d code page characters not in the font, drawn as '?'\n", missing);
  return 0;
}
