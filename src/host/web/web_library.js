// The browser's side of web_host.cpp: waiting without losing time, and the
// hand-offs to the page (page/quorblex_page.js sets Module.quorblexPage).
mergeInto(LibraryManager.library, {
  // Waits by the browser's fastest means. A timer set from a timer's own
  // callback is held to at least 4 ms once such calls nest deep, which a
  // game sleeping 70 times a second reaches at once; a timer set from a
  // message task starts a fresh nesting. So each wait starts from a
  // message, sleeps on a timer until just before its end, and finishes on
  // messages, which arrive within a few microseconds. Input arriving in the
  // browser ends the wait at once (see wakeForInput).
  $QuorblexWaiter: {
    channel: null,
    pending: null,
    // A timer wakes this long before the wait's end; messages cover the rest.
    timerMargin: 1.5,
    post: function() {
      if (!QuorblexWaiter.channel) {
        QuorblexWaiter.channel = new MessageChannel();
        QuorblexWaiter.channel.port1.onmessage = QuorblexWaiter.tick;
        if (QuorblexWaiter.channel.port1.unref) QuorblexWaiter.channel.port1.unref();
      }
      QuorblexWaiter.channel.port2.postMessage(0);
    },
    tick: function() {
      var p = QuorblexWaiter.pending;
      if (!p || p.timer) return;
      var left = p.deadline - performance.now();
      if (left <= 0 || p.woken) {
        QuorblexWaiter.pending = null;
        p.wakeUp();
      } else if (left > QuorblexWaiter.timerMargin + 1) {
        p.timer = setTimeout(function() {
          p.timer = 0;
          QuorblexWaiter.tick();
        }, left - QuorblexWaiter.timerMargin);
      } else {
        QuorblexWaiter.post();
      }
    },
    wakeForInput: function() {
      var p = QuorblexWaiter.pending;
      if (!p) return;
      p.woken = true;
      if (p.timer) {
        clearTimeout(p.timer);
        p.timer = 0;
      }
      // After the event's own handlers (SDL's) have queued it.
      QuorblexWaiter.post();
    },
  },

  // SDL built from source calls the last two, which emscripten's own SDL
  // port would have pulled in.
  // Whether the program sleeps (its stack unwound, waiting for the browser):
  // after main is called, the page tells so a run that goes on from one
  // that ended before its first wait.
  $QuorblexAsleep__postset: 'Module["quorblexAsleep"] = function() { return !!Asyncify.currData; };',
  $QuorblexAsleep: {},

  quorblex_web_wait__deps: ['$QuorblexWaiter', '$QuorblexAsleep', '$autoResumeAudioContext', '$dynCall'],
  quorblex_web_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (!Module.quorblexWaiter) {
        Module.quorblexWaiter = QuorblexWaiter;
        if (typeof window !== 'undefined') {
          ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove', 'touchstart', 'gamepadconnected'].forEach(
              function(type) {
                window.addEventListener(type, QuorblexWaiter.wakeForInput, {passive: true});
              });
        }
      }
      QuorblexWaiter.pending = {deadline: performance.now() + ms, wakeUp: wakeUp, timer: 0, woken: false};
      QuorblexWaiter.post();
    });
  },

  quorblex_web_offer_file: function(path) {
    var page = Module.quorblexPage;
    if (page && page.offerFile) page.offerFile(UTF8ToString(path));
  },

  quorblex_web_ending: function(rgb, width, height, text, status) {
    var page = Module.quorblexPage;
    if (!page || !page.ending) return;
    page.ending(rgb ? HEAPU32.slice(rgb >> 2, (rgb >> 2) + width * height) : null, width, height,
                UTF8ToString(text), status);
  },
});
