/*
 * Encodes 0xRRGGBB pixels as an 8-bit RGB PNG through libpng, one row at a time. The overload
 * taking a path opens the file and hands its descriptor to the other, which owns it from then on,
 * sets up the libpng structs and the row buffer, and leaves the output to writeRows. Success is
 * reported only once fclose has flushed the last bytes.
 */
#include "host/files/png_file.h"

#include <csetjmp>
#include <cstdio>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <vector>

namespace {

// The libpng state of one write; everything that longjmp may skip is held
// outside the function that calls setjmp.
struct PngWrite {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_byte> row;
  ~PngWrite() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

bool writeRows(PngWrite& w, int width, int height, const uint32_t* rgb) {
  // A libpng error jumps back here with a nonzero result; the caller's PngWrite then cleans up.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.file);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = rgb + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // The casts keep the low 8 bits: 0x123456 becomes 0x12, 0x34, 0x56.
      w.row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      w.row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      w.row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(w.png, w.row.data());
  }
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

bool writePngRgb(int fd, int w, int h, const uint32_t* rgb) {
  PngWrite write;
  write.file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!write.file) {
    // fdopen takes the descriptor over only when it succeeds.
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (w <= 0 || h <= 0 || !rgb) return false;
  write.row.resize(static_cast<std::size_t>(w) * 3);
  write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!write.png) return false;
  write.info = png_create_info_struct(write.png);
  if (!write.info) return false;
  if (!writeRows(write, w, h, rgb)) return false;
  // Taken out of write first, so that the destructor does not close it again.
  std::FILE* f = write.file;
  write.file = nullptr;
  return std::fclose(f) == 0;
}

bool writePngRgb(const std::string& path, int w, int h, const uint32_t* rgb) {
  // Checked before the open, since O_TRUNC would already have emptied an existing file.
  if (w <= 0 || h <= 0 || !rgb) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd >= 0 && writePngRgb(fd, w, h, rgb);
}
