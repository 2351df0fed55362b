// Regular files only, unique temporary files and folder locks (POSIX).
#include "host/files/safe_files.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace host {

int openRegularFile(const std::string& path, int& fd) {
  // O_NONBLOCK so that a named pipe without a writer cannot hang the open;
  // the file type is then checked on what was really opened.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  else if (int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    err = errno;
  if (err) {
    ::close(fd);
    fd = -1;
  }
  return err;
}

int readRegularFile(const std::string& path, std::vector<char>& data, std::size_t maxBytes) {
  data.clear();
  int fd = -1;
  if (int err = openRegularFile(path, fd)) return err;
  // The size is known before a byte is read; a file that grows meanwhile is
  // still cut off at the limit.
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? errno : static_cast<std::uintmax_t>(st.st_size) > maxBytes ? EFBIG : 0;
  if (!err) data.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  while (!err) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
      err = EFBIG;
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  ::close(fd);
  if (err) data.clear();
  return err;
}

bool pathIsMissing(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

namespace {

constexpr int SUFFIX_LENGTH = 6;
constexpr char SUFFIX_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isSuffixLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool isTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.size() == prefix.size()) return true;
  if (name.size() != prefix.size() + 1 + SUFFIX_LENGTH || name[prefix.size()] != '.') return false;
  for (std::size_t i = prefix.size() + 1; i < name.size(); ++i)
    if (!isSuffixLetter(name[i])) return false;
  return true;
}

// Not the game's random generator: temporary names must not move its sequence.
uint64_t nameEntropy() {
  static uint64_t counter = 0;
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t x = (static_cast<uint64_t>(ts.tv_sec) << 30) ^ static_cast<uint64_t>(ts.tv_nsec) ^
               (static_cast<uint64_t>(::getpid()) << 42) ^ (++counter * 0x9E3779B97F4A7C15ULL);
  // splitmix64's finaliser spreads every bit over the suffix.
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

namespace {

// A temporary file older than this is no save in progress: a save takes
// seconds at the most, however slow the disk.
constexpr time_t STALE_AGE_S = 600;

// The file at name in the folder is one a writer left: its lock is free (no
// open file holds it), or it has been there longer than any save takes.
bool isStale(int dirFd, const char* name, const struct stat& seen) {
  const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  bool stale = false;
  if (fd >= 0) {
    struct stat st;
    // The same file as the one listed, and nobody's lock on it.
    stale = ::fstat(fd, &st) == 0 && st.st_ino == seen.st_ino && st.st_dev == seen.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
  }
  return stale || ::time(nullptr) - seen.st_mtime > STALE_AGE_S;
}

}  // namespace

void removeStaleTemporaryFiles(const std::string& folder, const std::string& prefix) {
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isTemporaryName(name, prefix)) continue;
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        isStale(dirFd, name.c_str(), st))
      ::unlinkat(dirFd, name.c_str(), 0);
  }
  ::closedir(dir);
}

int createTemporaryFile(const std::string& folder, const std::string& prefix, int flags, int& fd, std::string& path) {
  ignoreFileSizeSignal();
  removeStaleTemporaryFiles(folder, prefix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = nameEntropy();
    std::string name = prefix + ".";
    for (int i = 0; i < SUFFIX_LENGTH; ++i, bits /= 62) name += SUFFIX_LETTERS[bits % 62];
    path = folder + "/" + name;
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // Held until the file is closed: the others' proof that it is live.
      ::flock(fd, LOCK_EX | LOCK_NB);
      return 0;
    }
    if (errno != EEXIST) break;
  }
  int err = errno;
  path.clear();
  return err;
}

namespace {

struct HeldLock {
  int fd = -1;
  int count = 0;
  bool held = true;  // taken, or the folder could not be opened
};

std::map<std::string, HeldLock>& heldLocks() {
  static auto* locks = new std::map<std::string, HeldLock>;
  return *locks;
}

int64_t monotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Polls for the lock, so that neither a signal nor the bound waits behind
// a blocking flock.
bool takeLock(int fd) {
  constexpr long POLL_NS = 20 * 1000000L;
  const int64_t until = monotonicMs() + FOLDER_LOCK_WAIT_MS;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks here: go on unlocked
    if (stopRequested() || monotonicMs() >= until) return false;
    const timespec pause{0, POLL_NS};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

bool lockFolder(const std::string& folder) {
  HeldLock& lock = heldLocks()[folder];
  if (lock.count++ > 0) return lock.held;
  lock.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  lock.held = lock.fd < 0 || takeLock(lock.fd);
  return lock.held;
}

void unlockFolder(const std::string& folder) {
  auto it = heldLocks().find(folder);
  if (it == heldLocks().end() || --it->second.count > 0) return;
  // Closing the only descriptor of the open folder releases its lock.
  if (it->second.fd >= 0) ::close(it->second.fd);
  heldLocks().erase(it);
}

bool linkMayBeFollowed(const std::string& path) {
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
  if (link.st_uid == ::geteuid()) return true;
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0) return false;
  return dir.st_uid == link.st_uid && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int writeWhole(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

bool followOwnLinks(const std::string& path, std::string& target) {
  constexpr int MAX_LINKS = 40;  // as the kernel follows at most
  target = path;
  for (int hop = 0; hop < MAX_LINKS; ++hop) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (!linkMayBeFollowed(target)) return false;
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return false;
    to.resize(static_cast<std::size_t>(n));
    const std::size_t slash = target.find_last_of('/');
    target = to[0] == '/' || slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
  }
  return false;
}

}  // namespace host
