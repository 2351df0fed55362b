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
 * and at each SIGUSR2 appends to SDL_CALL_COUNTER_OUT.marks a line
 * "PRESENTS MONOTONIC_NS", so that a script can count the presents over a
 * stretch of the run.
 */
#define _GNU_SOURCE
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
  fclose(f);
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
    const double began = realtimeMs();                   \
    int result = real ? real args : -1;                  \
    presented(began);                                    \
    return result;                                       \
  }

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Rect SDL_Rect;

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
typedef union SDL_Event SDL_Event;
enum { KEY_DOWN = 0x300 };

static void tookEvent(const SDL_Event* e) {
  const uint32_t type = *(const uint32_t*)e;
  const uint8_t repeat = ((const uint8_t*)e)[13];
  if (type != KEY_DOWN || repeat || marks != 1 || keysWaiting == 64) return;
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
