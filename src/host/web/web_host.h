// Inside the host layer: what the window machine does differently in a web
// page. The browser owns the main thread: a wait hands control back to it
// (ASYNCIFY unwinds the program's stack and winds it again), and the page
// around the canvas is told of the few things it shows itself. Built only by
// the web build (emcmake); the window machine calls these under
// __EMSCRIPTEN__.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host::web {

// Waits d nanoseconds, giving the browser its turn, and comes back early
// when a key, a click or a pad's input arrives, so the input is taken when
// it came and not when the wait was over.
void rest(int64_t d);

// The two pictures of a screenshot are offered to the player as downloads.
void offerScreenshot(const std::string& asIs, const std::string& fourThree);

// The program ends with this status and is about to close its window: the
// page keeps showing what the display shows now, in place of a canvas SDL is
// about to blank, with the text screen's lines, and says how it ended.
void ending(int status);

// What writes the pacing figures (QUORBLEX_STATS's file) on the page's ask.
void setStatsWriter(std::function<void(const char* path)> writer);

}  // namespace host::web
