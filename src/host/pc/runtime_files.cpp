// DOS file services over POSIX, and the runtime's text and record files.
#include "host/pc/runtime_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/files/data_folder.h"
#include "host/files/safe_files.h"
#include "host/pc/machine.h"

namespace {

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The host's folders are the player's alone (a folder others may read is
// one whose lock they may take); folders that are there stay as they are.
bool host::makeHostFolders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  return isFolder(path);
}

namespace {

constexpr int DOS_FILE_NOT_FOUND = 2;
constexpr int DOS_PATH_NOT_FOUND = 3;
constexpr int DOS_TOO_MANY_OPEN = 4;
constexpr int DOS_ACCESS_DENIED = 5;
constexpr int DOS_READ_SHORT = 100;
constexpr int DOS_WRITE_SHORT = 101;
constexpr int DOS_NOT_OPEN = 103;
constexpr int DOS_NOT_FOR_INPUT = 104;
constexpr int DOS_NOT_FOR_OUTPUT = 105;

}  // namespace

std::string host::homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : ".";
}

std::string host::xdgBaseFolder(const char* variable, const char* underHome) {
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  return homeFolder() + "/" + underHome;
}

std::string host::driveCFolder() {
  if (const char* c = std::getenv("QUORBLEX_DRIVE_C"); c && *c) return c;
  return xdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/quorblex/drive_c";
}

namespace {

// Drive C is there as soon as a path on it is used. The folder is looked up
// on every use, so a change of QUORBLEX_DRIVE_C takes effect at once.
std::string driveC() {
  std::string folder = host::driveCFolder();
  host::makeHostFolders(folder);
  return folder;
}

host::DriveCWatch& driveCWatch() {
  static host::DriveCWatch watch;
  return watch;
}

bool onDriveC(const std::string& hostPath) {
  const std::string root = host::driveCFolder() + "/";
  return hostPath.size() > root.size() && hostPath.compare(0, root.size(), root) == 0;
}

void looking(const std::string& hostPath) {
  if (driveCWatch().looking && onDriveC(hostPath)) driveCWatch().looking(hostPath);
}

void wrote(const std::string& hostPath) {
  if (driveCWatch().wrote && onDriveC(hostPath)) driveCWatch().wrote(hostPath);
}

std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void host::watchDriveC(const DriveCWatch& watch) { driveCWatch() = watch; }

int dosError(int err, const std::string& hostPath) {
  switch (err) {
    case ENOENT: return isFolder(parentOf(hostPath)) ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_TOO_MANY_OPEN;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DOS_WRITE_SHORT;
    default: return DOS_ACCESS_DENIED;  // EACCES, EPERM, EROFS, EISDIR, EEXIST and the rest
  }
}

namespace {

// Opens for reading; a folder, a named pipe or a device is no file to DOS
// (access denied), and so is a link another user may have planted. A data
// file missing from the current folder is read from the data folder.
int openForReading(const std::string& dosHost, int& fd) {
  if (dosHost.empty()) return DOS_PATH_NOT_FOUND;
  looking(dosHost);
  const std::string hostPath = host::readableHostPath(dosHost);
  if (!host::linkMayBeFollowed(hostPath)) return DOS_ACCESS_DENIED;
  int err = host::openRegularFile(hostPath, fd);
  return err ? dosError(err, hostPath) : 0;
}

// Creates or truncates; a file being created cannot be missing, so a missing
// name means its folder is (path not found).
int openForWriting(const std::string& hostPath, int flags, int& fd) {
  if (hostPath.empty()) return DOS_PATH_NOT_FOUND;
  host::ignoreFileSizeSignal();
  fd = ::open(hostPath.c_str(), flags | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0) return 0;
  int err = dosError(errno, hostPath);
  return err == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : err;
}

std::string nameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Locks the folder of hostPath and creates a temporary file in it whose name
// begins with tempName. On failure the folder is unlocked again. A lock not
// had in time is a file that cannot be created, and so is a replacement for
// a link that may not be followed (the link stays).
int createReplacementFile(const std::string& hostPath, const std::string& tempName, int flags, int& fd,
                          std::string& tempPath) {
  if (hostPath.empty()) return DOS_PATH_NOT_FOUND;
  if (!host::linkMayBeFollowed(hostPath)) return DOS_ACCESS_DENIED;
  const std::string folder = parentOf(hostPath);
  const int err = host::lockFolder(folder) ? host::createTemporaryFile(folder, tempName, flags, fd, tempPath) : EAGAIN;
  if (err == 0) return 0;
  host::unlockFolder(folder);
  int dos = dosError(err, hostPath);
  return dos == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : dos;
}

// Writes all of it; 0, or 101 when the disk took less.
int writeAll(int fd, const char* data, std::size_t size) {
  const int err = host::writeWhole(fd, data, size);
  return err == 0 ? 0 : err == EBADF ? DOS_NOT_FOR_OUTPUT : DOS_WRITE_SHORT;
}

// Reads up to size bytes, fewer only at the end of the file.
ssize_t readAll(int fd, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

void syncFolderOf(const std::string& path) { host::syncFolder(parentOf(path)); }

}  // namespace

std::string dosHostPath(std::string_view dosPath) {
  std::string path;
  for (char c : dosPath) {
    if (c == '\\') c = '/';
    path += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  std::string base;
  bool rooted = false;
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'c') return "";  // drive C is the only drive
    path.erase(0, 2);
    base = driveC();
    // "c:name" is relative to drive C's current folder, its root.
    rooted = true;
  } else if (!path.empty() && path[0] == '/') {
    // A rooted path without a drive is on the current drive, drive C.
    base = driveC();
    rooted = true;
  }
  if (!rooted) return path;

  // Resolve the components against the root of drive C, never above it.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string host = base;
  for (const auto& part : parts) host += "/" + part;
  return host;
}

int dosMakeFolder(std::string_view dosPath) {
  std::string path = dosHostPath(dosPath);
  if (path.empty()) return DOS_PATH_NOT_FOUND;
  if (::mkdir(path.c_str(), 0700) == 0) return 0;
  return errno == EEXIST ? DOS_ACCESS_DENIED : dosError(errno, path);
}

bool dosFileMissing(std::string_view dosPath) {
  std::string path = dosHostPath(dosPath);
  if (path.empty()) return true;
  looking(path);
  return host::pathIsMissing(path);
}

FolderLock::FolderLock(std::string_view dosPath) : folder_(parentOf(dosHostPath(dosPath))) {
  host::lockFolder(folder_);
}

FolderLock::~FolderLock() { host::unlockFolder(folder_); }

int dosErase(std::string_view dosPath) {
  std::string path = dosHostPath(dosPath);
  if (path.empty()) return DOS_PATH_NOT_FOUND;
  looking(path);
  if (::unlink(path.c_str()) != 0) return dosError(errno, path);
  wrote(path);
  return 0;
}

int dosReplace(std::string_view from, std::string_view to) {
  std::string source = dosHostPath(from), target = dosHostPath(to);
  if (source.empty() || target.empty()) return DOS_PATH_NOT_FOUND;
  if (::rename(source.c_str(), target.c_str()) != 0) {
    int err = errno;
    return dosError(err, err == ENOENT && isFolder(parentOf(target)) ? source : target);
  }
  syncFolderOf(target);
  wrote(source);
  wrote(target);
  return 0;
}

// ---- Text files -------------------------------------------------------------

namespace {
constexpr std::size_t TEXT_BUFFER = 4096;
constexpr std::size_t MAX_LINE = 255;
constexpr char CTRL_Z = 26;
}  // namespace

TextFile::~TextFile() {
  if (fd_ < 0) return;
  // A safely replaced file that was never closed is abandoned whole: the
  // old file stays.
  if (writing_ && !tempPath_.empty()) error_ = error_ ? error_ : DOS_WRITE_SHORT;
  close();
}

void TextFile::begin(std::string_view dosPath, bool writing) {
  if (fd_ >= 0) close();
  path_ = dosHostPath(dosPath);
  tempPath_.clear();
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  writing_ = writing;
  error_ = 0;
}

int TextFile::openRead(std::string_view dosPath) {
  begin(dosPath, false);
  return openForReading(path_, fd_);
}

int TextFile::create(std::string_view dosPath, bool safeReplace) {
  begin(dosPath, true);
  if (!safeReplace) return openForWriting(path_, O_WRONLY, fd_);
  // A temporary file of a name of its own: a run stopped part way leaves it
  // behind, and the next replace in the folder removes it.
  return createReplacementFile(path_, nameOf(path_) + ".new~", O_WRONLY, fd_, tempPath_);
}

int TextFile::fill() {
  if (eof_) return 0;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  char chunk[TEXT_BUFFER];
  ssize_t n;
  do n = ::read(fd_, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n < 0) return dosError(errno, path_);
  if (n == 0) {
    eof_ = true;
    return 0;
  }
  std::size_t size = static_cast<std::size_t>(n);
  // Nothing after a Ctrl-Z belongs to the file.
  if (const void* z = std::memchr(chunk, CTRL_Z, size)) {
    size = static_cast<std::size_t>(static_cast<const char*>(z) - chunk);
    eof_ = true;
  }
  buffer_.append(chunk, size);
  return 0;
}

int TextFile::atEnd(bool& end) {
  end = true;
  if (fd_ < 0) return DOS_NOT_OPEN;
  if (writing_) return DOS_NOT_FOR_INPUT;
  while (pos_ >= buffer_.size() && !eof_)
    if (int err = fill()) return err;
  end = pos_ >= buffer_.size();
  return 0;
}

int TextFile::readLine(std::string& line) {
  line.clear();
  if (fd_ < 0) return DOS_NOT_OPEN;
  if (writing_) return DOS_NOT_FOR_INPUT;
  // Collect up to one character past the cut, to see a CR just before the
  // line feed; the rest of a long line is skipped.
  std::size_t length = 0;
  for (;;) {
    if (pos_ >= buffer_.size()) {
      if (eof_) break;
      if (int err = fill()) return err;
      continue;
    }
    char c = buffer_[pos_++];
    if (c == '\n') break;
    if (line.size() <= MAX_LINE) line += c;
    ++length;
  }
  if (length == line.size() && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > MAX_LINE) line.resize(MAX_LINE);
  return 0;
}

int TextFile::flush() {
  if (buffer_.empty()) return 0;
  int err = writeAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  if (err && !error_) error_ = err;
  return err;
}

int TextFile::writeLine(std::string_view line) {
  if (fd_ < 0) return DOS_NOT_OPEN;
  if (!writing_) return DOS_NOT_FOR_OUTPUT;
  if (error_) return error_;
  buffer_.append(line);
  buffer_ += "\r\n";
  return buffer_.size() >= TEXT_BUFFER ? flush() : 0;
}

int TextFile::close() {
  if (fd_ < 0) return DOS_NOT_OPEN;
  int err = 0;
  if (writing_) {
    flush();
    if (!tempPath_.empty() && !error_ && ::fsync(fd_) != 0) error_ = DOS_WRITE_SHORT;
    err = error_;
  }
  if (::close(fd_) != 0 && !err && writing_) err = DOS_WRITE_SHORT;
  fd_ = -1;
  if (writing_ && !tempPath_.empty()) {
    if (err) {
      ::unlink(tempPath_.c_str());
    } else if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
      err = dosError(errno, path_);
      ::unlink(tempPath_.c_str());
    } else {
      syncFolderOf(path_);
    }
    tempPath_.clear();
    host::unlockFolder(parentOf(path_));
  }
  if (writing_) wrote(path_);
  buffer_.clear();
  pos_ = 0;
  writing_ = false;
  return err;
}

// ---- Record files -----------------------------------------------------------

RecordFile::~RecordFile() {
  if (fd_ >= 0) close();
  abandonReplacement();
}

void RecordFile::abandonReplacement() {
  if (tempPath_.empty()) return;
  ::unlink(tempPath_.c_str());
  tempPath_.clear();
  host::unlockFolder(parentOf(target_));
}

int RecordFile::openRead(std::string_view dosPath) {
  if (fd_ >= 0) close();
  abandonReplacement();
  written_ = false;
  return openForReading(dosHostPath(dosPath), fd_);
}

int RecordFile::create(std::string_view dosPath) {
  if (fd_ >= 0) close();
  abandonReplacement();
  written_ = true;
  path_ = dosHostPath(dosPath);
  return openForWriting(path_, O_RDWR, fd_);
}

int RecordFile::createReplacement(std::string_view dosTempName, std::string_view dosTarget) {
  if (fd_ >= 0) close();
  abandonReplacement();
  written_ = true;
  target_ = dosHostPath(dosTarget);
  return createReplacementFile(target_, nameOf(dosHostPath(dosTempName)), O_RDWR, fd_, tempPath_);
}

int RecordFile::replace() {
  if (tempPath_.empty()) return DOS_NOT_OPEN;
  if (fd_ >= 0) close();
  int err = 0;
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    err = dosError(errno, target_);
  } else {
    syncFolderOf(target_);
    wrote(target_);
  }
  abandonReplacement();  // after a rename there is nothing left to remove
  return err;
}

int RecordFile::atEnd(bool& end) {
  end = true;
  if (fd_ < 0) return DOS_NOT_OPEN;
  struct stat st;
  off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here < 0 || ::fstat(fd_, &st) != 0) return DOS_ACCESS_DENIED;
  end = here >= st.st_size;
  return 0;
}

int RecordFile::read(void* record) {
  if (fd_ < 0) return DOS_NOT_OPEN;
  auto* bytes = static_cast<char*>(record);
  ssize_t got = readAll(fd_, bytes, recordSize_);
  if (got < 0) return errno == EBADF ? DOS_NOT_FOR_INPUT : DOS_READ_SHORT;
  if (static_cast<std::size_t>(got) < recordSize_) {
    // What was not there reads as zeros.
    std::memset(bytes + got, 0, recordSize_ - static_cast<std::size_t>(got));
    return DOS_READ_SHORT;
  }
  return 0;
}

int RecordFile::write(const void* record) {
  if (fd_ < 0) return DOS_NOT_OPEN;
  return writeAll(fd_, static_cast<const char*>(record), recordSize_);
}

int RecordFile::commit() {
  if (fd_ < 0) return DOS_NOT_OPEN;
  return ::fsync(fd_) == 0 ? 0 : DOS_WRITE_SHORT;
}

int RecordFile::close() {
  if (fd_ < 0) return DOS_NOT_OPEN;
  // A failed close of a written file may have lost data the disk never took.
  int err = ::close(fd_) == 0 ? 0 : written_ ? DOS_WRITE_SHORT : DOS_ACCESS_DENIED;
  fd_ = -1;
  // A replacement is the game's own until replace() gives it its name.
  if (written_ && tempPath_.empty()) wrote(path_);
  return err;
}
