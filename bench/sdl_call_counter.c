/* A preloaded counter of the SDL calls that put a picture on screen, for an
 * independent look at a program's presenting (LD_PRELOAD=libsdl_call_counter.so).
 * At exit it writes to the file SDL_CALL_COUNTER_OUT lines "name value":
 *   presents N          calls of SDL_RenderPresent, SDL_UpdateWindowSurface(Rects)
 *   first_present_ms X  from the launch to the end of the first of them; the
 *                       launch is SDL_CALL_COUNTER_LAUNCH_NS (CLOCK_REALTIME ns,
 *                       set by the script that starts the program), else the
 *                       moment this library was loaded
 *   cpu_s X             the process's user + system CPU time at exit
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

static long long presents;
static double launchMs, firstPresentMs = -1;

static double realtimeMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

__attribute__((constructor)) static void loaded(void) {
  const char* launch = getenv("SDL_CALL_COUNTER_LAUNCH_NS");
  launchMs = launch ? strtod(launch, NULL) / 1e6 : realtimeMs();
}

static void presented(void) {
  if (presents++ == 0) firstPresentMs = realtimeMs() - launchMs;
}

static void report(void) {
  static int written;
  const char* path = getenv("SDL_CALL_COUNTER_OUT");
  if (!path || written++) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  fprintf(f, "presents %lld\nfirst_present_ms %.1f\ncpu_s %.3f\n", presents, firstPresentMs,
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

#define FORWARD(name, params, args)                       \
  int name params {                                       \
    static int(*real) params;                             \
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, #name);  \
    int result = real ? real args : -1;                   \
    presented();                                          \
    return result;                                        \
  }

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Rect SDL_Rect;

FORWARD(SDL_UpdateWindowSurface, (SDL_Window * w), (w))
FORWARD(SDL_UpdateWindowSurfaceRects, (SDL_Window * w, const SDL_Rect* r, int n), (w, r, n))

void SDL_RenderPresent(SDL_Renderer* r) {
  static void (*real)(SDL_Renderer*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(r);
  presented();
}
