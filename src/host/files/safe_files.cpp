// Regular files only, unique temporary files and folder locks (POSIX).
#include "host/files/safe_files.h"

#include <cerrno>
#include <csignal>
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
  int err = 0;
  char chunk[65536];
  for (;;) {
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
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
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
    if (fd >= 0) return 0;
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
};

std::map<std::string, HeldLock>& heldLocks() {
  static auto* locks = new std::map<std::string, HeldLock>;
  return *locks;
}

}  // namespace

void lockFolder(const std::string& folder) {
  HeldLock& lock = heldLocks()[folder];
  if (lock.count++ > 0) return;
  lock.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock.fd < 0) return;
  while (::flock(lock.fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void unlockFolder(const std::string& folder) {
  auto it = heldLocks().find(folder);
  if (it == heldLocks().end() || --it->second.count > 0) return;
  // Closing the only descriptor of the open folder releases its lock.
  if (it->second.fd >= 0) ::close(it->second.fd);
  heldLocks().erase(it);
}

void ignoreFileSizeSignal() {
  static const bool done = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)done;
}

}  // namespace host
