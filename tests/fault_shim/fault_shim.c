/* A test helper, loaded with LD_PRELOAD into the game: it fails one chosen
 * file call on drive C, or kills the game there, or slows every such call
 * down, so that tests can see what a full disk, a failing disk or a stop at
 * that very moment leaves behind.
 *
 *   QUORBLEX_FAULT_ROOT=DIR      only calls on files under DIR count (drive C)
 *   QUORBLEX_FAULT_CALL=KIND     write, fsync, close or rename
 *   QUORBLEX_FAULT_AT=N          the Nth call of that kind (from 1) ...
 *   QUORBLEX_FAULT_DO=WHAT       ... fails with ENOSPC or EIO, or "kill"s the game
 *   QUORBLEX_FAULT_LOG=FILE      appends the kind of every counted call to FILE
 *   QUORBLEX_FAULT_DELAY_US=N    sleeps N us before every counted call
 *   QUORBLEX_FAULT_NOTIFY_FD=FD  writes one byte to FD at the first counted write
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int counts[4];
static const char* const KINDS[4] = {"write", "fsync", "close", "rename"};
static int notified;

static int underRoot(const char* path) {
  const char* root = getenv("QUORBLEX_FAULT_ROOT");
  if (!root || !*root || !path) return 0;
  size_t n = strlen(root);
  return strncmp(path, root, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

static int fdUnderRoot(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return underRoot(path);
}

static void logKind(int kind) {
  const char* log = getenv("QUORBLEX_FAULT_LOG");
  if (!log || !*log) return;
  int fd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[16];
  int len = snprintf(line, sizeof line, "%s\n", KINDS[kind]);
  syscall(SYS_write, fd, line, (size_t)len);
  syscall(SYS_close, fd);
}

/* 0: go on with the real call; otherwise the call fails with that errno. */
static int fault(int kind) {
  ++counts[kind];
  logKind(kind);
  const char* delay = getenv("QUORBLEX_FAULT_DELAY_US");
  if (delay && *delay) usleep((useconds_t)atoi(delay));
  const char* notify = getenv("QUORBLEX_FAULT_NOTIFY_FD");
  if (notify && *notify && kind == 0 && !notified) {
    notified = 1;
    syscall(SYS_write, atoi(notify), "!", (size_t)1);
  }
  const char* call = getenv("QUORBLEX_FAULT_CALL");
  const char* at = getenv("QUORBLEX_FAULT_AT");
  const char* what = getenv("QUORBLEX_FAULT_DO");
  if (!call || !at || !what || strcmp(call, KINDS[kind]) != 0 || atoi(at) != counts[kind]) return 0;
  if (strcmp(what, "kill") == 0) {
    kill(getpid(), SIGKILL);
    pause();
  }
  return strcmp(what, "EIO") == 0 ? EIO : ENOSPC;
}

typedef ssize_t (*WriteCall)(int, const void*, size_t);
typedef int (*FdCall)(int);
typedef int (*RenameCall)(const char*, const char*);
#define REAL(name, type)   \
  static type real = NULL; \
  if (!real) real = (type)dlsym(RTLD_NEXT, name)

ssize_t write(int fd, const void* data, size_t size) {
  REAL("write", WriteCall);
  if (fdUnderRoot(fd)) {
    int err = fault(0);
    if (err) {
      errno = err;
      return -1;
    }
  }
  return real(fd, data, size);
}

int fsync(int fd) {
  REAL("fsync", FdCall);
  if (fdUnderRoot(fd)) {
    int err = fault(1);
    if (err) {
      errno = err;
      return -1;
    }
  }
  return real(fd);
}

int close(int fd) {
  REAL("close", FdCall);
  if (fdUnderRoot(fd)) {
    int err = fault(2);
    if (err) {
      /* As the kernel does, the descriptor is gone even when close fails. */
      real(fd);
      errno = err;
      return -1;
    }
  }
  return real(fd);
}

int rename(const char* from, const char* to) {
  REAL("rename", RenameCall);
  if (underRoot(from) || underRoot(to)) {
    int err = fault(3);
    if (err) {
      errno = err;
      return -1;
    }
  }
  return real(from, to);
}
