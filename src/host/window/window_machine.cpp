// The window machine: a real window, real time and the sound device.
//
// Its game clock moves by exactly the virtual machine's rule (a wait moves it
// to the wait's end, a key test that finds nothing moves it 10 us, nothing
// else moves it) and meets real time at every retrace start: before the clock
// passes one, the machine shows the picture if it changed and sleeps on the
// window's event queue until the monotonic clock reaches that retrace start.
// So the game runs at the exact 70.086 Hz of the monotonic clock, between two
// retrace starts it runs as fast as it can, and a machine that is late goes on
// at once and catches up: presenting never costs the game a retrace.
//
// Input from the window reaches the game only at retrace starts, queued for
// the next one of the game clock, just as a key script feeds the virtual
// machine; the same input so gives the same game on either machine. A game
// pad's buttons come the same way, as the keys they stand for. While the
// window is left or minimised the game stands (unless the port's settings
// say otherwise), and so it does from a press of Pause (or the pad's Guide
// button) to the next: see stayPaused().
#include "host/window/window_machine.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/files/stop_signals.h"
#include "host/input/event_queue.h"
#include "host/pc/host.h"
#include "host/pc/machine.h"
#include "host/port/port_config.h"
#include "host/replay/replay_session.h"
#include "host/window/desktop_session.h"
#include "host/window/error_dialog.h"
#include "host/window/gamepad.h"
#include "host/window/screenshot.h"
#include "host/window/sound_device.h"
#include "host/window/test_pad.h"
#include "host/window/window_keys.h"
#include "host/window/window_settings.h"
#include "host/window/window_stats.h"
#include "host/window/window_view.h"
#ifdef __EMSCRIPTEN__
#include "host/web/web_host.h"
#endif

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr Nanos MS = 1000000;
const Nanos RETRACE = retraceStart(1);
// A DAC write took the VGA about this long; a long run of them (the exit
// fade writes 16384) is paid for in real time, so that it can be seen.
constexpr Nanos DAC_WRITE_COST = 3000;
constexpr Nanos DAC_DEBT_LIMIT = 2 * MS;
// A machine this far behind real time (the process was stopped, the system
// slept) lets the time go rather than racing through it.
constexpr Nanos CATCH_UP_LIMIT = 250 * MS;
// A monitor slower than this gets at most one picture per refresh; a faster
// one, or one whose rate is unknown, gets every retrace's picture.
constexpr int EVERY_RETRACE_HZ = 70;
// While the window is left, the machine looks this often for a signal.
constexpr int PAUSED_WAKE_MS = 100;

Nanos realNow() {
  static const Clock::time_point origin = Clock::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
}

// Game time = real time - offset; the offset grows by every pause and every
// stall let go. The sound device keeps in step with it from its own thread.
std::atomic<Nanos> realOffset{0};

Nanos realGameTime() { return realNow() - realOffset.load(std::memory_order_relaxed); }

class WindowMachine : public Machine {
 public:
  WindowMachine()
      : keys_([this](uint8_t ascii, uint8_t scan) { keyTaken(ascii, scan); }),
        pads_([this](uint8_t ascii, uint8_t scan) { keyTaken(ascii, scan); }, [this] { togglePause(); }) {
    realNow();
    // SIGINT, SIGTERM and SIGHUP switch the machine off (stop_signals.h);
    // the next retrace start ends the program, not SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    catchStopSignals();

    quietLibraryLogs();
    readPortSettings();
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // Nothing has been written yet: a run without a display ends here.
    if (started && onlyHeadlessVideo()) refuse(noDisplayMessage());
    const ViewSettings view = started ? viewSettingsFor(config_.settings()) : ViewSettings{};
    if (!started || !view_.open("Quorblexia", view))
      refuse((std::string("quorblex: cannot open a window: ") + SDL_GetError()).c_str(), started);
    openedW_ = view.width;
    openedH_ = view.height;
    if (const char* script = std::getenv("QUORBLEX_TEST_PAD"); script && *script) {
      startPads();
      testPad_ = std::make_unique<TestPad>();
      if (std::string why = testPad_->start(script); !why.empty()) refuse(("quorblex: " + why).c_str());
    }
    statsPath_ = std::getenv("QUORBLEX_STATS");
    if (statsPath_ && !*statsPath_) statsPath_ = nullptr;
    SDL_StartTextInput();
    audio::setClock(realGameTime);
    sound_device::open();
    audio::setVolumes(config_.settings().musicVolume, config_.settings().effectsVolume);
    if (replaying()) events_.load(takeReplayEvents());
      // Nothing is shown before the game's first picture, which the first
      // wait or key test presents.
#ifdef __EMSCRIPTEN__
    web::setStatsWriter([this](const char* path) { stats_.write(path, realGameTime(), sound_device::timesOpened()); });
#endif
    // The game's time starts now, with the window up.
    realOffset = realNow();
  }

  Nanos now() override { return clock_.now(); }
  void waitUntil(Nanos t) override { advance(clock_.waitTarget(t), true); }
  void idle() override { advance(clock_.idleTarget(), false); }
  void takeInput() override { meetReachedRetrace(); }
  // The frame's copy is done: with the low latency its picture is shown
  // now, a retrace before real time meets the start the clock has reached.
  void pictureReady() override {
    if (!reachedUnmet_ || presented_) return;
    offered_ = true;
    offerPicture();
  }

  void displayChanged() override {
    Nanos n = realNow();
    if (debt_ == 0) debtSince_ = n;
    debt_ += DAC_WRITE_COST;
    if (debt_ < DAC_DEBT_LIMIT) return;
    // Pay what the real time since the first unpaid write has not covered,
    // showing the picture when it falls due meanwhile. The game clock does
    // not move; the next retrace starts catch up with the time spent.
    const Nanos paidUntil = debtSince_ + debt_;
    debt_ = 0;
    for (;;) {
      handleEvents();
      n = realNow();
      if (n - presentedAt_ >= RETRACE && pictureWaiting()) present(n);
      if (n >= paidUntil) break;
      rest(paidUntil - n);
    }
  }

  void runtimeErrorStopped(const std::string& line, const std::string& detail) override {
    if (!detail.empty()) std::fprintf(stderr, "quorblex: %s\n", detail.c_str());
    stoppedBecause_ = "The game stopped: " + line + (detail.empty() ? "" : "\n\n" + detail);
  }

  void finish(int status) override {
#ifndef __EMSCRIPTEN__
    (void)status;
#endif
    // The run's time ends here; closing the window and the sound device
    // afterwards is no part of it.
    const Nanos ranFor = realGameTime();
    // A size the player gave the window is kept; one it was only given is not.
    const bool resized = view_.windowWidth() != openedW_ || view_.windowHeight() != openedH_;
    config_.remember(view_.fullScreen(), resized ? view_.windowWidth() : 0, resized ? view_.windowHeight() : 0,
                     view_.display());
    if (int x = 0, y = 0; view_.windowPosition(x, y)) config_.rememberPosition(x, y);
    // A replay's window is no run of the player's: the real settings stay.
    if (!replaying() && !config_.save())
      std::fprintf(stderr, "quorblex: cannot write the port's settings to %s\n", PortConfig::defaultPath().c_str());
    sound_device::close(clock_.now());
#ifdef __EMSCRIPTEN__
    web::ending(status);
#endif
    view_.close();
    // A program started from a menu has no terminal to say why it stopped.
    // While the dialog waits, a signal still ends the program at once.
    if (!stoppedBecause_.empty()) {
      for (int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
      showErrorDialog(stoppedBecause_);
    }
    SDL_Quit();
    if (statsPath_) stats_.write(statsPath_, ranFor, sound_device::timesOpened());
  }

 private:
  // The port's settings: the file, then this run's options over it.
  void readPortSettings() {
    const std::string report = config_.load(PortConfig::defaultPath());
    if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
    if (std::string bad = config_.applyOptions(); !bad.empty()) {
      std::fprintf(stderr, "%s\n", bad.c_str());
      std::exit(2);
    }
    pauseWhenLeft_ = config_.settings().pauseWhenLeft;
    lowLatency_ = config_.settings().latency == "low";
    // The keys and pad buttons the settings remap; a line that cannot be
    // taken is said and its entry keeps the default.
    std::vector<std::string> reports;
    keys_.setMap(keyMapFrom(config_.bindings(), config_.path(), reports));
    pads_.setMap(padMapFrom(config_.bindings(), config_.path(), reports));
    for (const std::string& line : reports) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // SDL's mappings of pads it does not know, beside the port's settings.
  static std::string padMappingFile() {
    const std::string settings = PortConfig::defaultPath();
    return settings.substr(0, settings.rfind('/') + 1) + "gamecontrollerdb.txt";
  }

  // Ends the run before it began; with video, the player sees why in a
  // dialog too.
  [[noreturn]] static void refuse(const char* line, bool dialog = false) {
    std::fprintf(stderr, "%s\n", line);
    if (dialog) showErrorDialog(line);
    SDL_Quit();
    discardReplayCopy();
    std::fflush(stdout);
    std::_Exit(1);
  }

  // Moves the game clock to t, meeting real time at each retrace start on
  // the way and handing over the input that waits for it. A picture that
  // changed is shown at the first wait after the change, or at the retrace
  // start a run of key tests reaches: never at a key test, which may come
  // in the middle of a drawing (the help viewer takes its pointer off the
  // screen, tests for a key, and puts it back before its retrace wait), so
  // the picture shown for a retrace is the one the game left at its start,
  // as the virtual machine's snap of that retrace shows it.
  //
  // With the low latency (the default) a wait that ends at a retrace start
  // returns there at once: the game clock passes it, and real time meets it
  // at the next call that waits, tests for a key or reads the mouse. A frame
  // of play copies its page right after that wait and says so
  // (pictureReady), and that picture is shown at once; other pictures wait
  // for the next wait as always. Input still reaches the game at that
  // retrace start, before it can look for any, so it plays exactly as with
  // --latency=original, where every retrace start is met before it passes;
  // the frames of play only come a retrace sooner.
  void advance(Nanos t, bool waiting) {
    meetReachedRetrace();
    if (waiting && !offered_) {
      offered_ = true;
      offerPicture();
    }
    if (lowLatency_ && t == clock_.nextStart()) {
      clock_.reach([](int64_t n) { retracePassed(n); }, [this](Nanos until) { deliver(until); });
      offered_ = presented_ = false;
      reachedUnmet_ = true;
      return;
    }
    clock_.advanceTo(
        t,
        [this](int64_t n) {
          meet(retraceStart(n));
          debt_ = 0;
          retracePassed(n);
        },
        [this](Nanos until) { deliver(until); },
        [this](int64_t n) {
          if (testPad_) testPad_->apply(n);
          offered_ = presented_ = false;
        });
  }

  // Real time meets the retrace start the clock was left standing at (it is
  // met at a key test or a mouse call, which may come mid-drawing, so it
  // shows nothing); the input the window gave for it takes effect, and the
  // clock goes on from there.
  void meetReachedRetrace() {
    if (!reachedUnmet_) return;
    clock_.advanceTo(
        clock_.now(),
        [this](int64_t n) {
          meet(retraceStart(n), false);  // an ending taken meanwhile is for the retrace after it
          reachedUnmet_ = false;
          debt_ = 0;
        },
        [this](Nanos until) { deliver(until); },
        [this](int64_t n) {
          if (testPad_) testPad_->apply(n);
        });
  }

  // The input due by until takes effect.
  void deliver(Nanos until) {
    events_.applyDue(clock_, until, [this](const ScriptEvent& e) {
      if (applyInput(e)) {
        if (e.kind == ScriptEvent::KEY) stats_.keyDelivered(e.ascii, e.scan, realNow());
      } else if (e.kind == endingKind_) {
        endRun(e.kind, e.retrace, endingStatus_);
      } else {
        applyControl(e);
      }
    });
  }

  // Sleeps until real time reaches the retrace start at game time due, or
  // goes on at once when that has passed, showing a changed picture first
  // (unless it is met at a key test, which may come mid-drawing).
  void meet(Nanos due, bool show = true) {
    Nanos game;
    for (;;) {
      handleEvents();
      if (paused_) {
        stayPaused();
        continue;
      }
      if (show) offerPicture();
      const Nanos real = realNow();
      game = real - realOffset;
      if (game >= due) break;
      Nanos until = due - game;
      if (show && !presented_ && pictureWaiting()) until = std::min(until, std::max<Nanos>(nextPresent_ - real, 0));
      rest(until);
    }
    const Nanos late = game - due;
    stats_.met(late);
    sound_device::restWhenSilent();
    if (late > CATCH_UP_LIMIT) {
      stats_.lost(late / RETRACE);
      realOffset += late;
    }
  }

  // Presents the picture if it changed, once between two retrace starts,
  // and not while the game is more than a retrace behind: presenting then
  // waits until it has caught up.
  void offerPicture() {
    if (presented_) return;
    const Nanos real = realNow();
    if (real - realOffset > clock_.now() + RETRACE) return;
    if (real >= nextPresent_ && pictureWaiting()) present(real);
  }

  // Sleeps d in one go. Nothing is lost by not waking for the window's
  // events meanwhile: input reaches the game only at the retrace start the
  // machine sleeps towards, and events taken on waking are queued for it.
  void rest(Nanos d) {
#ifdef __EMSCRIPTEN__
    web::rest(d);
#else
    if (d > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(d));
#endif
  }

  // The window was left: nothing moves until it comes back. The game clock
  // stands at a retrace start, the sound is held, and the time away is
  // taken out of the game's time.
  void stayPaused() {
    const Nanos since = realNow();
    sound_device::pause(true);
    // Once held, SDL calls the sound back no more until it is let go.
    const int64_t played = audio::samplesPlayed();
    pads_.letGo();
    while (paused_) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, PAUSED_WAKE_MS)) handle(event);
      handleEvents();
      if (exposed_) present(realNow());
    }
    const Nanos away = realNow() - since;
    realOffset += away;
    stats_.paused(away, audio::samplesPlayed() - played);
    sound_device::pause(false);
  }

  void handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    pads_.tick(realNow());
    if (const int number = caughtStopSignal(); number && !ending())
      endAtNextRetrace(ScriptEvent::END, 128 + number, "a signal");  // 129 SIGHUP, 130 SIGINT, 143 SIGTERM
  }

  void closeButton() {
    if (!ending()) endAtNextRetrace(ScriptEvent::CLOSE, 0, "the close button");
  }

  bool ending() const { return endingKind_ != ScriptEvent::KEY; }

  // The close button and a signal switch the machine off at the next
  // retrace start of the game clock, after the input queued for it: the one
  // point a replay can name, where it ends the game in the same state and
  // checks what it shows. Input taken meanwhile is not the game's. While a
  // replay plays, they stop it at once.
  void endAtNextRetrace(ScriptEvent::Kind how, int status, const char* by) {
    if (replaying()) replayStopped(by, clock_.nextRetrace());
    endingKind_ = how;
    endingStatus_ = status;
    updatePause();
    ScriptEvent e;
    e.kind = how;
    // A retrace start the clock was left standing at has been passed by the
    // game already: the next one to pass is the one after it.
    e.retrace = clock_.nextRetrace() + (reachedUnmet_ ? 1 : 0);
    events_.add(std::move(e));
  }

  // Input waits for the next retrace start of the game clock. While a
  // replay plays, the window's input is not the game's: a key ends it.
  void queueInput(ScriptEvent e) {
    if (replaying()) {
      if (e.kind == ScriptEvent::KEY) replayStopped("a key", clock_.nextRetrace());
      return;
    }
    if (ending()) return;
    e.retrace = clock_.nextRetrace();
    recordInput(e);
    events_.add(std::move(e));
  }

  // A key from the keyboard or a pad, for the next retrace start. Keys
  // pressed while the game stands are not its.
  void keyTaken(uint8_t ascii, uint8_t scan) {
    if (paused_) return;
    ScriptEvent e;
    e.kind = ScriptEvent::KEY;
    e.ascii = ascii;
    e.scan = scan;
    queueInput(std::move(e));
    stats_.keyTaken(arrivedAt_ >= 0 ? arrivedAt_ : realNow());
  }

  // Input is timed from when SDL had it (a page's SDL takes it from the
  // browser while the game sleeps), not from when the machine looked.
  void handle(const SDL_Event& event) {
    const int64_t age = static_cast<int64_t>(SDL_GetTicks()) - static_cast<int64_t>(event.common.timestamp);
    arrivedAt_ = realNow() - std::clamp<int64_t>(age, 0, 1000) * MS;
    handleEvent(event);
    arrivedAt_ = -1;
  }

  void handleEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) stats_.padPlugged();
    if (pads_.handle(event, realNow())) return;
    switch (event.type) {
      case SDL_QUIT: closeButton(); break;  // switched off
      case SDL_KEYDOWN: {
        const WindowKeys::Action action = keys_.keyDown(event.key.keysym);
        if (event.key.repeat) break;
        if (action == WindowKeys::Action::TOGGLE_FULL_SCREEN) view_.toggleFullScreen();
        if (action == WindowKeys::Action::PAUSE) togglePause();
        if (action == WindowKeys::Action::SCREENSHOT) {
          const std::string& chosen = config_.settings().screenshotDir;
          const Screenshot shot =
              saveScreenshot(chosen.empty() ? picturesFolder() : absoluteFolder(chosen), screenshotStamp());
          std::fprintf(shot.asIs.empty() ? stderr : stdout, "%s\n", shot.line.c_str());
          std::fflush(shot.asIs.empty() ? stderr : stdout);
#ifdef __EMSCRIPTEN__
          web::offerScreenshot(shot.asIs, shot.fourThree);
#endif
        }
        break;
      }
      case SDL_TEXTINPUT: keys_.text(event.text.text); break;
      case SDL_AUDIODEVICEREMOVED:
        if (!event.adevice.iscapture) sound_device::lost(event.adevice.which);
        break;
      case SDL_AUDIODEVICEADDED:
        if (!event.adevice.iscapture) sound_device::appeared();
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (paused_) break;
        int x = 0, y = 0;
        uint32_t buttons = SDL_GetMouseState(&x, &y);
        ScriptEvent e;
        e.kind = ScriptEvent::MOUSE;
        view_.pointerPixel(x, y, e.x, e.y);
        e.buttons = ((buttons & SDL_BUTTON_LMASK) ? 1 : 0) | ((buttons & SDL_BUTTON_RMASK) ? 2 : 0);
        queueInput(std::move(e));
        break;
      }
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: closeButton(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
          case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
          case SDL_WINDOWEVENT_MOVED: view_.windowChanged(); break;
#ifdef __EMSCRIPTEN__
          // A page's tab put behind another is hidden, not minimised.
          case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
          case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
#endif
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (event.window.event == SDL_WINDOWEVENT_RESTORED) minimized_ = false;
            view_.windowChanged();
            exposed_ = true;
            break;
          default: break;
        }
        updatePause();
        break;
      default: break;
    }
  }

  void togglePause() {
    pausedByKey_ = !pausedByKey_;
    updatePause();
  }

  // The game stands while the player holds it or the window is left; the
  // window shows it stands.
  void updatePause() {
    // A run that is ending never stands.
    const bool paused = (pausedByKey_ || (pauseWhenLeft_ && (!focused_ || minimized_))) && !ending();
    if (paused == paused_) return;
    paused_ = paused;
    view_.setPaused(paused);
    exposed_ = true;
  }

  bool pictureWaiting() const { return exposed_ || view_.pictureChanged(); }

  // Game pads are looked for once the first picture is up, which need not
  // wait for them.
  void startPads() {
    if (padsStarted_) return;
    padsStarted_ = true;
    if (std::string why = pads_.start(padMappingFile()); !why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
  }

  void present(Nanos real) {
    view_.present();
    exposed_ = false;
    presented_ = true;
    presentedAt_ = real;
    const Nanos done = realNow();
    stats_.presented(done);
    // Presenting never waits for the monitor; a monitor slower than the
    // retrace is only kept from getting pictures faster than it shows them.
    const Nanos period = view_.refreshPeriod();
    nextPresent_ = period > 1000000000 / EVERY_RETRACE_HZ ? real + period : 0;
    startPads();
  }

  PortConfig config_;
  WindowView view_;
  int openedW_ = 0, openedH_ = 0;
  WindowKeys keys_;
  Gamepads pads_;
  bool padsStarted_ = false;
  std::unique_ptr<TestPad> testPad_;
  EventQueue events_;
  RetraceClock clock_;
  bool exposed_ = true;
  bool offered_ = false;       // the picture was looked at since the last retrace start
  bool presented_ = false;     // and presented
  bool lowLatency_ = true;     // a retrace wait returns at once (--latency)
  bool reachedUnmet_ = false;  // the clock stands at a retrace start real time has not met
  Nanos presentedAt_ = 0;
  bool focused_ = true, minimized_ = false;
  bool pauseWhenLeft_ = true;
  bool pausedByKey_ = false;
  bool paused_ = false;
  Nanos nextPresent_ = 0;
  Nanos debt_ = 0, debtSince_ = 0;
  std::string stoppedBecause_;  // a runtime error's message, for the dialog
  // The end waiting for the next retrace start (KEY: none), and its status.
  ScriptEvent::Kind endingKind_ = ScriptEvent::KEY;
  int endingStatus_ = 0;
  const char* statsPath_ = nullptr;
  Nanos arrivedAt_ = -1;  // when the event being handled came, or -1
  PacingStats stats_;
};

}  // namespace

std::unique_ptr<Machine> makeWindowMachine() { return std::make_unique<WindowMachine>(); }

}  // namespace host
