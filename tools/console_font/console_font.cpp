// Writes the text-mode font source (being written: blank glyphs for now).
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_font FONT.psf.gz OUT.cpp\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out,
               "#include <cstdint>\nnamespace host {\nextern const uint8_t TEXT_FONT[256][16];\n"
               "const uint8_t TEXT_FONT[256][16] = {};\n}\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
