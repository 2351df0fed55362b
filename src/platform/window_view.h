// Inside the host layer: the window and how the picture is drawn into it.
// The picture (320 x 200 or 720 x 400) fills a 4:3 area, letter-boxed in the
// window: first scaled up by whole numbers with hard pixel edges, then
// smoothly to the area's size, which keeps the pixels sharp at any size
// without uneven rows and columns.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "machine.h"

namespace host {

class WindowView {
 public:
  bool open(const char* title, int width, int height);
  void close();

  // Whether what the display shows differs from what was last presented.
  bool pictureChanged() const;
  // Draws the current picture into the window (without waiting for the
  // monitor's refresh).
  void present();
  void toggleFullScreen();
  // The window moved, changed size or was uncovered.
  void windowChanged();
  // One refresh of the monitor the window is on; 0 when its rate is unknown.
  Nanos refreshPeriod() const { return refreshPeriod_; }
  // The screen pixel of the 320 x 200 picture under window point (x, y).
  void pointerPixel(int x, int y, int& pixelX, int& pixelY) const;

  // The largest 4:3 area centred in a width x height window.
  static SDL_Rect letterBox(int width, int height);
  // The whole-number factor by which a picture of size `picture` is first
  // scaled to be drawn at size `area` (the least that reaches it, at most 8).
  static int sharpFactor(int picture, int area);

 private:
  void readRefresh();

  SDL_Window* makeWindow();

  const char* title_ = "";
  int width_ = 0, height_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // the picture as it stands
  SDL_Texture* scaled_ = nullptr;   // scaled up by whole numbers
  int pictureW_ = 0, pictureH_ = 0, scaledW_ = 0, scaledH_ = 0;
  bool targets_ = false;  // the renderer draws into textures
  int maxTexture_ = 4096;
  bool fullScreen_ = false;
  Nanos refreshPeriod_ = 0;
  std::vector<uint32_t> rgb_;

  // What was last presented.
  bool shown_ = false;
  uint8_t shownMode_ = 0;
  uint8_t shownDac_[256][3] = {};
  std::vector<uint8_t> shownPage_ = std::vector<uint8_t>(64000);
  TextCell shownText_[25][80];
};

}  // namespace host
