// make_pic OUT_DIR [ICON_DIR]: draws the game's art and writes
// OUT_DIR/quorblex.pic, the picture file of 153 sprites,
// OUT_DIR/quorblex_sprites.png, a contact sheet of them for review, and
// OUT_DIR/quorblex_icon.png, the window's icon. With ICON_DIR it also writes
// the program's icons there, ICON_DIR/quorblex-SIZE.png for every size of the
// icon theme, and the scalable ICON_DIR/quorblex.svg.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "make_pic/contact_sheet.h"
#include "make_pic/glyphs.h"
#include "make_pic/hero.h"
#include "make_pic/icons.h"

namespace {

// The records in file order: for each frame i the hero facing right, walking
// down and walking up, then glyph i (letters and digits); then the nine signs.
std::vector<art::SpriteImage> allRecords() {
  std::vector<art::SpriteImage> records;
  for (int i = 0; i < art::HERO_FRAMES; ++i) {
    records.push_back(art::drawHeroRight(i));
    records.push_back(art::drawHeroDown(i));
    records.push_back(art::drawHeroUp(i));
    records.push_back(art::drawGlyph(i));
  }
  for (int j = art::HERO_FRAMES; j < art::GLYPH_COUNT; ++j) records.push_back(art::drawGlyph(j));
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_pic OUT_DIR [ICON_DIR]\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<art::SpriteImage> records = allRecords();

  std::string picPath = dir + "/quorblex.pic";
  std::ofstream pic(picPath, std::ios::binary | std::ios::trunc);
  for (const art::SpriteImage& r : records)
    pic.write(reinterpret_cast<const char*>(r.px.data()), static_cast<std::streamsize>(r.px.size()));
  pic.close();
  if (!pic) {
    std::fprintf(stderr, "make_pic: cannot write %s\n", picPath.c_str());
    return 1;
  }

  std::string sheetPath = dir + "/quorblex_sprites.png";
  if (!art::writeContactSheet(sheetPath, records)) {
    std::fprintf(stderr, "make_pic: cannot write %s\n", sheetPath.c_str());
    return 1;
  }

  std::vector<std::pair<std::string, int>> icons = {{dir + "/quorblex_icon.png", 64}};
  if (argc == 3)
    for (int size : art::ICON_SIZES)
      icons.emplace_back(std::string(argv[2]) + "/quorblex-" + std::to_string(size) + ".png", size);
  for (const auto& [path, size] : icons)
    if (!art::writeIcon(path, size)) {
      std::fprintf(stderr, "make_pic: cannot write %s\n", path.c_str());
      return 1;
    }
  if (argc == 3 && !art::writeSvgIcon(std::string(argv[2]) + "/quorblex.svg")) {
    std::fprintf(stderr, "make_pic: cannot write %s/quorblex.svg\n", argv[2]);
    return 1;
  }
  return 0;
}
