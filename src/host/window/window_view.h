// Inside the host layer: the window and how the image is drawn into it.
// The image (320 x 200 or 720 x 400) fills a 4:3 area letter-boxed in the
// window (or an area of its own shape, with square pixels), scaled as the
// settings say. Without a GPU the image is scaled in one pass straight
// into the window's framebuffer; with one, the GPU scales it.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <vector>

#include "host/pc/machine.h"
#include "host/window/picture_scaler.h"

namespace host {

struct ViewSettings {
  int width = 960, height = 720;  // the window's size, when not full screen
  bool fullScreen = false;        // desktop full screen
  int display = 0;                // the display the window opens on
  bool placed = false;            // at (x, y) on the desktop, else in the display's middle
  int x = 0, y = 0;
  bool vsync = false;  // a GPU's presents wait for the monitor's refresh
  Scaling scaling = Scaling::SHARP;
  Aspect aspect = Aspect::FOUR_THREE;
};

class WindowView {
 public:
  bool open(const char* title, const ViewSettings& settings);
  void close();

  // Whether what the display shows differs from what was last presented.
  bool pictureChanged() const;
  // Draws the current image into the window (without waiting for the
  // monitor's refresh unless vsync was asked for).
  void present();
  void toggleFullScreen();
  // While paused the picture is shown dimmed with the pause sign; the next
  // present after a change shows it so, or as it is again.
  void setPaused(bool paused);
  // The window moved, changed size or was uncovered.
  void windowChanged();
  // One refresh of the monitor the window is on; 0 when its rate is unknown.
  Nanos refreshPeriod() const { return refreshPeriod_; }
  // The screen pixel of the 320 x 200 image under window point (x, y).
  void pointerPixel(int x, int y, int& pixelX, int& pixelY) const;

  // What is worth remembering for the next start: whether the window is
  // full screen, its size when it is not, the display it is on.
  bool fullScreen() const { return fullScreen_; }
  int windowWidth() const { return windowedW_; }
  int windowHeight() const { return windowedH_; }
  // Where the window last was on the desktop as a window; false when it
  // never was one.
  bool windowPosition(int& x, int& y) const;
  int display() const;
  // True when the image is scaled by the CPU into the window's framebuffer.
  bool drawsInSoftware() const { return surfacePath_; }

  // The screen pixel under window point (x, y) of a window of windowW x
  // windowH points drawn at pixelsW x pixelsH pixels (more under high DPI),
  // showing an image of imageW x imageH.
  static void pointerToPixel(int x, int y, int windowW, int windowH, int pixelsW, int pixelsH, int imageW, int imageH,
                             Scaling scaling, Aspect aspect, int& pixelX, int& pixelY);

 private:
  SDL_Window* makeWindow(bool withGl);
  bool openRenderer(bool accelerated);
  void readRefresh();
  void presentToSurface(const HostState& s);
  void presentWithRenderer(const HostState& s);
  // The image's size in the current mode.
  void imageSize(const HostState& s, int& w, int& h) const;

  // The image in true colour, with the pause sign over it while paused.
  void renderImage();

  const char* title_ = "";
  bool paused_ = false;
  ViewSettings settings_;
  SDL_Window* window_ = nullptr;
  bool fullScreen_ = false;
  int windowedW_ = 0, windowedH_ = 0;
  bool positioned_ = false;
  int windowedX_ = 0, windowedY_ = 0;
  int imageW_ = 320, imageH_ = 200;  // of the image last presented
  Nanos refreshPeriod_ = 0;
  std::vector<uint32_t> rgb_;  // the text screen in true colour

  // Without a GPU: the window's framebuffer and the one-pass scaler.
  bool surfacePath_ = false;
  PictureScaler scaler_;
  std::vector<uint32_t> staging_;   // for a framebuffer not in 0xRRGGBB
  SDL_Surface* surface_ = nullptr;  // the framebuffer last drawn into
  int surfaceW_ = 0, surfaceH_ = 0;
  bool wholeWindow_ = true;  // the borders need showing again (size, mode, uncovered)
  // The parts of the page's rows that changed since the last present, when
  // only they need drawing (same mode, same DAC, nothing else to show
  // again).
  bool rowsOnly_ = false;
  ColumnMask changedParts_[200] = {};

  // With a renderer: the image as a texture, and for sharp scaling the
  // same enlarged by whole numbers, which the GPU then scales smoothly.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* image_ = nullptr;
  SDL_Texture* scaled_ = nullptr;
  int textureW_ = 0, textureH_ = 0, scaledW_ = 0, scaledH_ = 0;
  bool targets_ = false;  // the renderer draws into textures
  int maxTexture_ = 4096;

  // What was last presented.
  bool shown_ = false;
  uint8_t shownMode_ = 0;
  uint8_t shownDac_[256][3] = {};
  std::vector<uint8_t> shownPage_ = std::vector<uint8_t>(64000);
  TextCell shownText_[25][80];
};

}  // namespace host
