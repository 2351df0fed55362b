/* key_sender move|eyes SECONDS DISPLAY WINDOW LOG [DISPLAY WINDOW LOG]...
 *
 * Sends the window benchmark's keys to one window on each X server, the same
 * key to all of them at once, for SECONDS. move: steps right and left, each
 * stopped with Return 0.25 s later, with SPACE often enough that the hero's
 * eyes stay shut (it touches nothing, and the game keeps to its play); eyes:
 * SPACE every 1.12 s, just after the eyes open again. Each key press is
 * written to the window's LOG as "REALTIME_NS KEY", the time taken once the
 * X server has had it, so that the time to its effect on screen does not
 * count the sender's own start-up.
 */
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MOST = 4 };

static long long realtimeNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void sleepSeconds(double s) {
  struct timespec t = {(time_t)s, (long)((s - (time_t)s) * 1e9)};
  nanosleep(&t, NULL);
}

static void sendKey(Display* d, Window w, KeySym sym, int type) {
  XKeyEvent e = {0};
  e.type = type;
  e.display = d;
  e.window = w;
  e.root = DefaultRootWindow(d);
  e.subwindow = None;
  e.time = CurrentTime;
  e.x = e.y = e.x_root = e.y_root = 1;
  e.same_screen = True;
  e.keycode = XKeysymToKeycode(d, sym);
  XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, (XEvent*)&e);
}

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 3) % 3 != 0 || (argc - 3) / 3 > MOST) {
    fprintf(stderr, "usage: key_sender move|eyes SECONDS DISPLAY WINDOW LOG [DISPLAY WINDOW LOG]...\n");
    return 2;
  }
  const int eyes = strcmp(argv[1], "eyes") == 0;
  const double seconds = atof(argv[2]);
  const int n = (argc - 3) / 3;
  Display* display[MOST];
  Window window[MOST];
  FILE* log[MOST];
  for (int i = 0; i < n; ++i) {
    display[i] = XOpenDisplay(argv[3 + 3 * i]);
    window[i] = (Window)strtoul(argv[4 + 3 * i], NULL, 0);
    log[i] = fopen(argv[5 + 3 * i], "w");
    if (!display[i] || !log[i]) {
      fprintf(stderr, "key_sender: cannot open %s or %s\n", argv[3 + 3 * i], argv[5 + 3 * i]);
      return 1;
    }
  }
  typedef struct {
    KeySym sym;
    const char* name;
    double after;
  } Step;
  /* SPACE at most 0.95 s apart: the eyes stay shut for 72 retraces. */
  static const Step MOVE[] = {{XK_space, "space", 0.3}, {XK_Right, "Right", 0.25}, {XK_Return, "Return", 0.25},
                              {XK_Left, "Left", 0.15},  {XK_space, "space", 0.1},  {XK_Return, "Return", 0.75}};
  /* SPACE just after the eyes open again: they are open for a few presents only. */
  static const Step EYES[] = {{XK_space, "space", 1.12}};
  const Step* cycle = eyes ? EYES : MOVE;
  const int steps = eyes ? 1 : (int)(sizeof MOVE / sizeof *MOVE);
  const long long end = realtimeNs() + (long long)(seconds * 1e9);
  for (int k = 0; realtimeNs() < end; k = (k + 1) % steps) {
    for (int i = 0; i < n; ++i) {
      sendKey(display[i], window[i], cycle[k].sym, KeyPress);
      XSync(display[i], False);
      fprintf(log[i], "%lld %s\n", realtimeNs(), cycle[k].name);
    }
    for (int i = 0; i < n; ++i) {
      sendKey(display[i], window[i], cycle[k].sym, KeyRelease);
      XSync(display[i], False);
    }
    sleepSeconds(cycle[k].after);
  }
  for (int i = 0; i < n; ++i) {
    fclose(log[i]);
    XCloseDisplay(display[i]);
  }
  return 0;
}
