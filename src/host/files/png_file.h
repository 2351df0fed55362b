// The project's one PNG writer (snaps, art tools, contact sheets).
#pragma once

#include <cstdint>
#include <string>

// Writes a w x h true-colour image, pixels 0xRRGGBB row by row from the
// top. False when the file could not be written.
bool writePngRgb(const std::string& path, int w, int h, const uint32_t* rgb);
// The same into a file already open for writing at fd, which it closes.
bool writePngRgb(int fd, int w, int h, const uint32_t* rgb);
