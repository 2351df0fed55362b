#include "host/web/web_host.h"

#include <cstdlib>
#include <emscripten.h>
#include <utility>
#include <vector>

#include "host/pc/machine.h"

// Implemented in web_library.js.
extern "C" {
void quorblex_web_wait(double ms);
void quorblex_web_offer_file(const char* path);
void quorblex_web_ending(const uint32_t* rgb, int width, int height, const char* text, int status);
}

namespace host::web {

namespace {

std::function<void(const char*)>& statsWriter() {
  static std::function<void(const char*)> writer;
  return writer;
}

}  // namespace

void rest(int64_t d) {
  if (d > 0) quorblex_web_wait(static_cast<double>(d) / 1e6);
}

void offerScreenshot(const std::string& asIs, const std::string& fourThree) {
  for (const std::string* path : {&asIs, &fourThree})
    if (!path->empty()) quorblex_web_offer_file(path->c_str());
}

void ending(int status) {
  std::vector<uint32_t> rgb;
  int width = 0, height = 0;
  renderDisplay(rgb, width, height);
  // The text screen's lines too: the credits fade out on the screen, and
  // stay on the page as they stay in a terminal on the desktop.
  std::string text;
  if (state().mode == 0x03)
    for (const std::string& line : textScreenLines()) text += line + "\n";
  quorblex_web_ending(rgb.empty() ? nullptr : rgb.data(), width, height, text.c_str(), status);
}

void setStatsWriter(std::function<void(const char*)> writer) { statsWriter() = std::move(writer); }

}  // namespace host::web

// Called by the page (window.quorblex.stats()) while the game runs, between
// two of its waits: it writes the figures to QUORBLEX_STATS's file and never
// waits itself, which a call made while the program sleeps must not.
extern "C" EMSCRIPTEN_KEEPALIVE int quorblex_web_write_stats() {
  auto& writer = host::web::statsWriter();
  const char* path = std::getenv("QUORBLEX_STATS");
  if (!writer || !path || !*path) return 0;
  writer(path);
  return 1;
}
