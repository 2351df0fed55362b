// enlarge_png IN OUT WIDTH HEIGHT: writes the picture IN enlarged to
// WIDTH x HEIGHT with sharp pixels (each pixel repeated, no smoothing), as
// the window shows the game: the store screenshots are the virtual
// machine's 320 x 200 snaps at the window's 4:3.
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: enlarge_png IN OUT WIDTH HEIGHT\n");
    return 2;
  }
  const long w = std::strtol(argv[3], nullptr, 10), h = std::strtol(argv[4], nullptr, 10);
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    std::fprintf(stderr, "enlarge_png: a size of 1 to 8192 pixels, not %s x %s\n", argv[3], argv[4]);
    return 2;
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[1])) {
    std::fprintf(stderr, "enlarge_png: cannot read %s\n", argv[1]);
    return 1;
  }
  in.format = PNG_FORMAT_RGB;
  std::vector<png_byte> src(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, src.data(), 0, nullptr)) {
    std::fprintf(stderr, "enlarge_png: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<png_byte> dst(static_cast<std::size_t>(w) * h * 3);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      const std::size_t sx = static_cast<std::size_t>(x * in.width / w),
                        sy = static_cast<std::size_t>(y * in.height / h);
      for (int c = 0; c < 3; ++c)
        dst[(static_cast<std::size_t>(y) * w + x) * 3 + c] = src[(sy * in.width + sx) * 3 + c];
    }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(w);
  out.height = static_cast<png_uint_32>(h);
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, argv[2], 0, dst.data(), 0, nullptr)) {
    std::fprintf(stderr, "enlarge_png: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
