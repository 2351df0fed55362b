// Inside the host layer: how the window shows that the game stands. The
// picture is dimmed and a small "paused" sign is drawn in its middle, on the
// host's own copy of the picture: the game's screen is never touched.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Dims the true-colour picture (width x height, 0xRRGGBB) to a third and
// draws the sign centred on it, larger on the larger text screen.
void drawPauseSign(std::vector<uint32_t>& rgb, int width, int height);

}  // namespace host
