// Inside the host layer: the Print Screen key's images. The image the
// display shows is saved twice, as it stands (320 x 200, or 720 x 400 in text
// mode) and at 4:3 as a VGA monitor showed it (1280 x 960), both PNG, in the
// player's pictures folder under a dated name.
#pragma once

#include <string>

namespace host {

// $XDG_PICTURES_DIR, else the one ~/.config/user-dirs.dirs names, else the
// home folder; empty when none is known.
std::string picturesFolder();

// Saves the current image; the two paths written ("" when it failed) and
// a line saying where they went, or why not.
struct Screenshot {
  std::string asIs, fourThree;
  std::string line;
};
Screenshot saveScreenshot(const std::string& folder, const std::string& stamp);

// The stamp of now for a screenshot's name: 2026-12-21-031502.
std::string screenshotStamp();

}  // namespace host
