// The window machine: a real window, the host's monotonic clock and the
// sound device. The program's waits sleep (handling the window's events
// meanwhile), and the picture is shown whenever the program waits or looks
// for a key and the picture has changed, at most once per monitor refresh.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "audio.h"
#include "host.h"
#include "machine.h"
#include "window_keys.h"
#include "window_view.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr Nanos MS = 1000000;
// A DAC write took the VGA about this long; a long run of them (the exit
// fade writes 16384) is paid for in real time, so that it can be seen.
constexpr Nanos DAC_WRITE_COST = 3000;
constexpr Nanos DAC_DEBT_LIMIT = 2 * MS;
// A key test that finds nothing this many times in a row starts to sleep a
// millisecond each time rather than spin.
constexpr int IDLE_SPIN = 64;
// Waits sleep in slices of at most this, so a signal is seen soon.
constexpr Nanos SLICE = 10 * MS;

Clock::time_point& origin() {
  static Clock::time_point t = Clock::now();
  return t;
}

Nanos clockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin()).count();
}

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void onSignal(int number) { caughtSignal = number; }

class WindowMachine : public Machine {
 public:
  WindowMachine()
      : keys_([this](uint8_t ascii, uint8_t scan) {
          pushKey(ascii, scan);
          idleRun_ = 0;
        }) {
    origin();
    // SIGINT and SIGTERM switch the machine off; the handler only notes
    // the signal, and the next wait or key test ends the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || !view_.open("Quorblexia", ViewSettings{})) {
      std::fprintf(stderr, "quorblex: cannot open a window: %s\n", SDL_GetError());
      SDL_Quit();
      std::fflush(stdout);
      std::_Exit(1);
    }
    SDL_StartTextInput();
    audio::setClock(clockNow);
    audio::open(true);
    present(clockNow());
  }

  Nanos now() override { return clockNow(); }

  void waitUntil(Nanos t) override {
    debt_ = 0;
    for (;;) {
      handleEvents();
      Nanos n = clockNow();
      audio::renderUntil(n);
      showIfChanged(n);
      if (n >= t) break;
      Nanos sleep = std::min(t - n, SLICE);
      if (pending_) sleep = std::min(sleep, std::max<Nanos>(nextPresent_ - n, 0));
      rest(sleep);
    }
    idleRun_ = 0;
  }

  void idle() override {
    handleEvents();
    Nanos n = clockNow();
    showIfChanged(n);
    if (++idleRun_ > IDLE_SPIN) rest(MS);
  }

  void displayChanged() override {
    Nanos n = clockNow();
    if (debt_ == 0) debtSince_ = n;
    debt_ += DAC_WRITE_COST;
    if (debt_ < DAC_DEBT_LIMIT) return;
    // Pay what the real time since the first unpaid write has not covered,
    // showing the picture when a refresh falls due meanwhile.
    const Nanos paidUntil = debtSince_ + debt_;
    debt_ = 0;
    for (;;) {
      handleEvents();
      n = clockNow();
      showIfChanged(n);
      if (n >= paidUntil) break;
      rest(paidUntil - n);
    }
  }

  void finish(int status) override {
    (void)status;
    audio::close(clockNow());
    view_.close();
    SDL_Quit();
  }

 private:
  // Sleeps about d, waking early for a window event.
  void rest(Nanos d) {
    if (d <= 0) return;
    if (d >= 2 * MS) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(d / MS) - 1)) handle(event);
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds(d));
    }
  }

  void handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    if (caughtSignal) hostExit(128 + caughtSignal);  // 130 for SIGINT, 143 for SIGTERM
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: hostExit(0);  // the close button: switched off
      case SDL_KEYDOWN:
        if (keys_.keyDown(event.key.keysym) == WindowKeys::Action::TOGGLE_FULL_SCREEN &&
            !event.key.repeat)
          view_.toggleFullScreen();
        break;
      case SDL_TEXTINPUT: keys_.text(event.text.text); break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int x = 0, y = 0;
        uint32_t buttons = SDL_GetMouseState(&x, &y);
        HostState& s = state();
        view_.pointerPixel(x, y, s.mouseX, s.mouseY);
        s.mouseButtons = ((buttons & SDL_BUTTON_LMASK) ? 1 : 0) | ((buttons & SDL_BUTTON_RMASK) ? 2 : 0);
        break;
      }
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: hostExit(0);
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            view_.windowChanged();
            exposed_ = true;
            break;
          default: break;
        }
        break;
      default: break;
    }
  }

  void showIfChanged(Nanos n) {
    if (!exposed_ && !view_.pictureChanged()) {
      pending_ = false;
      return;
    }
    if (n < nextPresent_) {
      pending_ = true;
      return;
    }
    present(n);
  }

  void present(Nanos n) {
    view_.present();
    exposed_ = false;
    pending_ = false;
    // Presenting never waits for the monitor; it is only kept from
    // happening more often than the monitor can show.
    nextPresent_ = n + view_.refreshPeriod();
  }

  WindowView view_;
  WindowKeys keys_;
  int idleRun_ = 0;
  bool exposed_ = true;
  bool pending_ = false;
  Nanos nextPresent_ = 0;
  Nanos debt_ = 0, debtSince_ = 0;
};

}  // namespace

std::unique_ptr<Machine> makeWindowMachine() { return std::make_unique<WindowMachine>(); }

}  // namespace host
