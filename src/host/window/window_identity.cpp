#include "host/window/window_identity.h"

#include <png.h>
#include <vector>

#include "host/files/data_folder.h"

namespace host {

void dressWindow(SDL_Window* window) {
  // Read by SDL when the audio device opens (the stream's name) and by the
  // screen saver inhibition; the X11 window class is the program's file
  // name, "quorblex", which the desktop entry names as StartupWMClass.
  SDL_SetHint(SDL_HINT_APP_NAME, "Quorblexia");
  if (!window) return;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = readableHostPath("quorblex_icon.png");
  if (!png_image_begin_read_from_file(&image, path.c_str())) return;
  image.format = PNG_FORMAT_RGBA;
  // The icon is small; a file claiming more is not ours.
  if (image.width == 0 || image.height == 0 || image.width > 512 || image.height > 512) {
    png_image_free(&image);
    return;
  }
  std::vector<Uint8> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                         32, static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace host
