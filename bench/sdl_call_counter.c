/* A preloaded counter of the SDL calls that put a picture on screen, for an
 * independent look at a program's presenting (LD_PRELOAD=libsdl_call_counter.so).
 * At exit it writes to the file SDL_CALL_COUNTER_OUT lines "name value":
 *   presents N          calls of SDL_RenderPresent, SDL_UpdateWindowSurface(Rects)
 *   first_present_ms X  from the launch to the end of the first of them; the
 *                       launch is SDL_CALL_COUNTER_LAUNCH_NS (CLOCK_REALTIME ns,
 *                       set by the script that starts the program), else the
 *                       moment this library was loaded
 *   call_mean_ms X, call_max_ms X   time spent inside those calls
 *   cpu_s X             the process's user + system CPU time at exit
 *   key_latency_mean_ms X, key_latency_max_ms X, keys N
 *                       from a key press taken from SDL's event queue to the
 *                       end of the first present that began after it, for the
 *                       keys between the first and the second SIGUSR2
 *   first_picture_ms X  from the launch to the end of the first present of a
 *                       window surface holding a pixel that is not black
 * and at each SIGUSR2 appends to SDL_CALL_COUNTER_OUT.marks a line
 * "PRESENTS MONOTONIC_NS", so that a script can count the presents over a
 * stretch of the run. From the first SIGUSR2 to the third it also keeps,
 * for SDL_CALL_COUNTER_OUT.frames, one line per window-surface present:
 * "REALTIME_NS BOX_HASH LIDS STRETCH", where BOX_HASH is a hash of where,
 * in the box SDL_CALL_COUNTER_BOX ("X0 Y0 X1 Y1", edges included, in the
 * 320 x 200 picture shown 4:3 in the window), the picture has one of the
 * colours SDL_CALL_COUNTER_COLOURS ("RRGGBB,RRGGBB,..."), and LIDS is 1
 * when the picture's row SDL_CALL_COUNTER_LIDS ("X0 X1 Y") is black all
 * along, else 0, and STRETCH is 1 before the second SIGUSR2, 2 after it. A script tells from them when a key's effect
 * first showed.
 */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static volatile long long presents;
static double launchMs, firstPresentMs = -1;
static double callMs, callMostMs; /* time spent inside the present calls */
static volatile int marks;        /* SIGUSR2s seen */
static double keyWaiting[64];     /* keys taken, not yet shown */
static int keysWaiting;
static double keyLatencyMs, keyLatencyMostMs;
static long long keysShown;

static double firstPictureMs = -1;
/* The presents of the measured stretch. */
enum { MOST_FRAMES = 1 << 17 };
static long long frameNs[MOST_FRAMES];
static uint32_t frameBox[MOST_FRAMES];
static uint8_t frameLids[MOST_FRAMES];
static uint8_t frameStretch[MOST_FRAMES];
static int frames;
static int box[4] = {-1, -1, -1, -1}, lids[3] = {-1, -1, -1};
enum { MOST_COLOURS = 16 };
static uint32_t colours[MOST_COLOURS];    /* 0xRRGGBB */
static uint32_t rawColours[MOST_COLOURS]; /* the same as the surface holds them */
static int colourCount;
static const SDL_PixelFormat* rawFormat;

static long long realtimeNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static double realtimeMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static char marksPath[4096];

/* Only async-signal-safe calls: the numbers are formatted by hand. */
static char* putNumber(char* at, long long v) {
  char digits[24];
  int n = 0;
  do digits[n++] = (char)('0' + v % 10);
  while ((v /= 10) > 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

static void onMark(int sig) {
  (void)sig;
  ++marks;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[64], *at = putNumber(line, presents);
  *at++ = ' ';
  at = putNumber(at, (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  *at++ = '\n';
  int fd = open(marksPath, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, line, (size_t)(at - line));
  (void)ignored;
  close(fd);
}

__attribute__((constructor)) static void loaded(void) {
  const char* b = getenv("SDL_CALL_COUNTER_BOX");
  if (b) sscanf(b, "%d %d %d %d", &box[0], &box[1], &box[2], &box[3]);
  const char* l = getenv("SDL_CALL_COUNTER_LIDS");
  if (l) sscanf(l, "%d %d %d", &lids[0], &lids[1], &lids[2]);
  for (const char* c = getenv("SDL_CALL_COUNTER_COLOURS"); c && *c && colourCount < MOST_COLOURS;) {
    char* end;
    colours[colourCount++] = (uint32_t)strtoul(c, &end, 16);
    c = *end == ',' ? end + 1 : end;
    if (end == c && *c != '\0') break;
  }
  const char* launch = getenv("SDL_CALL_COUNTER_LAUNCH_NS");
  launchMs = launch ? strtod(launch, NULL) / 1e6 : realtimeMs();
  const char* out = getenv("SDL_CALL_COUNTER_OUT");
  if (out && strlen(out) + 7 < sizeof marksPath) {
    strcpy(marksPath, out);
    strcat(marksPath, ".marks");
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onMark;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, NULL);
  }
}

/* The window pixel at the centre of picture pixel (x, y), the picture
 * letter-boxed at 4:3 in the surface: as the surface holds it, or (by
 * pictureAt) as 0xRRGGBB. */
static uint32_t rawAt(const SDL_Surface* surface, int x, int y) {
  int w = surface->w, h = surface->h;
  if ((long long)w * 3 > (long long)h * 4)
    w = h * 4 / 3;
  else
    h = w * 3 / 4;
  const int ax = (surface->w - w) / 2, ay = (surface->h - h) / 2;
  const int px = ax + (int)((2LL * x + 1) * w / 640), py = ay + (int)((2LL * y + 1) * h / 400);
  if (px < 0 || py < 0 || px >= surface->w || py >= surface->h || surface->format->BytesPerPixel != 4) return 0;
  uint32_t v;
  memcpy(&v, (const uint8_t*)surface->pixels + (size_t)py * surface->pitch + (size_t)px * 4, 4);
  return v;
}

static uint32_t pictureAt(const SDL_Surface* surface, int x, int y) {
  uint8_t r, g, b;
  SDL_GetRGB(rawAt(surface, x, y), surface->format, &r, &g, &b);
  return (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

/* What the surface shows as it is about to be presented. */
static void looked(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || !surface->pixels) return;
  if (firstPictureMs < 0) {
    int seen = 0;
    for (int y = 0; y < surface->h && !seen; ++y) {
      const uint32_t* row = (const uint32_t*)((const uint8_t*)surface->pixels + (size_t)y * surface->pitch);
      for (int x = 0; x < surface->w && surface->format->BytesPerPixel == 4; ++x)
        if ((row[x] & ~surface->format->Amask) != 0) {
          seen = 1;
          break;
        }
    }
    if (seen) firstPictureMs = -2; /* the present that shows it sets the time */
  }
  if (marks < 1 || marks > 2 || frames == MOST_FRAMES) return;
  if (rawFormat != surface->format) {
    rawFormat = surface->format;
    for (int i = 0; i < colourCount; ++i)
      rawColours[i] =
          SDL_MapRGB(rawFormat, colours[i] >> 16 & 0xFF, colours[i] >> 8 & 0xFF, colours[i] & 0xFF) & ~rawFormat->Amask;
  }
  uint32_t hash = 2166136261u;
  for (int y = box[1]; box[0] >= 0 && y <= box[3]; ++y)
    for (int x = box[0]; x <= box[2]; ++x) {
      const uint32_t v = rawAt(surface, x, y) & ~rawFormat->Amask;
      for (int i = 0; i < colourCount; ++i)
        if (v == rawColours[i]) {
          hash = (hash ^ (uint32_t)(y * 320 + x)) * 16777619u;
          break;
        }
    }
  int closed = lids[0] >= 0;
  for (int x = lids[0]; closed && x <= lids[1]; ++x)
    if ((pictureAt(surface, x, lids[2]) & 0xE0E0E0) != 0) closed = 0;
  frameBox[frames] = hash;
  frameLids[frames] = (uint8_t)closed;
  frameStretch[frames] = (uint8_t)marks;
  frameNs[frames] = -1; /* set when the present is over */
  ++frames;
}

static void presented(double began) {
  const double now = realtimeMs();
  int kept = 0;
  for (int i = 0; i < keysWaiting; ++i) {
    if (keyWaiting[i] >= began) {
      keyWaiting[kept++] = keyWaiting[i]; /* taken while this present ran */
      continue;
    }
    const double latency = now - keyWaiting[i];
    keyLatencyMs += latency;
    if (latency > keyLatencyMostMs) keyLatencyMostMs = latency;
    ++keysShown;
  }
  keysWaiting = kept;
  if (presents++ == 0) firstPresentMs = now - launchMs;
  if (firstPictureMs == -2) firstPictureMs = now - launchMs;
  if (frames > 0 && frameNs[frames - 1] < 0) frameNs[frames - 1] = realtimeNs();
  callMs += now - began;
  if (now - began > callMostMs) callMostMs = now - began;
}

static void report(void) {
  static int written;
  const char* path = getenv("SDL_CALL_COUNTER_OUT");
  if (!path || written++) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  fprintf(f, "keys %lld\nkey_latency_mean_ms %.2f\nkey_latency_max_ms %.2f\n", keysShown,
          keysShown ? keyLatencyMs / keysShown : 0.0, keyLatencyMostMs);
  fprintf(f, "presents %lld\nfirst_present_ms %.1f\ncall_mean_ms %.3f\ncall_max_ms %.3f\ncpu_s %.3f\n", presents,
          firstPresentMs, presents ? callMs / presents : 0.0, callMostMs,
          u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6);
  fprintf(f, "first_picture_ms %.1f\n", firstPictureMs);
  fclose(f);
  char framesPath[4096 + 8];
  snprintf(framesPath, sizeof framesPath, "%s.frames", path);
  FILE* g = frames > 0 ? fopen(framesPath, "w") : NULL;
  if (!g) return;
  for (int i = 0; i < frames; ++i)
    if (frameNs[i] > 0) fprintf(g, "%lld %08x %d %d\n", frameNs[i], frameBox[i], frameLids[i], frameStretch[i]);
  fclose(g);
}

__attribute__((destructor)) static void unloaded(void) { report(); }

/* A program that ends with _exit (as one switched off does) runs no
 * destructors: the report is written on the way out all the same. */
void _exit(int status) {
  static void (*real)(int);
  report();
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "_exit");
  if (real) real(status);
  for (;;) {
  }
}

#define FORWARD(name, params, args)                      \
  int name params {                                      \
    static int(*real) params;                            \
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, #name); \
    looked(w);                                           \
    const double began = realtimeMs();                   \
    int result = real ? real args : -1;                  \
    presented(began);                                    \
    return result;                                       \
  }

FORWARD(SDL_UpdateWindowSurface, (SDL_Window * w), (w))
FORWARD(SDL_UpdateWindowSurfaceRects, (SDL_Window * w, const SDL_Rect* r, int n), (w, r, n))

void SDL_RenderPresent(SDL_Renderer* r) {
  static void (*real)(SDL_Renderer*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
  const double began = realtimeMs();
  if (real) real(r);
  presented(began);
}

/* The event calls a program takes its keys with. */
static void tookEvent(const SDL_Event* e) {
  if (e->type != SDL_KEYDOWN || e->key.repeat || marks != 1 || keysWaiting == 64) return;
  keyWaiting[keysWaiting++] = realtimeMs();
}

#define FORWARD_EVENT(name, params, args)                \
  int name params {                                      \
    static int(*real) params;                            \
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, #name); \
    const int got = real ? real args : 0;                \
    if (got && e) tookEvent(e);                          \
    return got;                                          \
  }

FORWARD_EVENT(SDL_PollEvent, (SDL_Event * e), (e))
FORWARD_EVENT(SDL_WaitEventTimeout, (SDL_Event * e, int timeout), (e, timeout))
FORWARD_EVENT(SDL_WaitEvent, (SDL_Event * e), (e))
