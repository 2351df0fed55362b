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

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The Unicode character of every code page 437 position, the control-code
// pictures included (0 stays blank).
constexpr std::array<uint16_t, 256> CP437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
    if (width != WIDTH || height != HEIGHT || font.glyphBytes != HEIGHT)
      return error = "not an 8 x 16 font", false;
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
        if (b == 0xFF) { ++at; break; }
        if (b == 0xFE) { ++at; inSequence = true; continue; }
        uint32_t cp;
        if (!nextUtf8(d, at, cp)) return error = "bad UTF-8 in the Unicode table", false;
        if (!inSequence) font.glyphOf.emplace(cp, g);
      } else {
        if (at + 2 > d.size()) return error = "Unicode table cut short", false;
        uint16_t u = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) { inSequence = true; continue; }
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
    auto found = font.glyphOf.find(CP437[c]);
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
    std::fprintf(stderr, "console_font: %d code page characters not in the font, drawn as '?'\n",
                 missing);
  return 0;
}
