/*
 * Shows a message in SDL's error box, but only once SDL's video has started.
 */
#include "host/window/error_dialog.h"

#include <SDL.h>

namespace host {

void showErrorDialog(const std::string& message) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, ERROR_DIALOG_TITLE, message.c_str(), nullptr);
}

}  // namespace host
