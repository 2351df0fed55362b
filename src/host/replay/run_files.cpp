// The data files a run reads and the files of drive C it looks at and
// writes, hashed and served.
#include "host/replay/run_files.h"

#include <cerrno>
#include <fcntl.h>
// The one-shot SHA-256 of libcrypto's digest library, not its provider
// framework: the web page links only the digest then.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/data_folder.h"
#include "host/pc/machine.h"

namespace host {

namespace {

// A file larger than this is no file the game reads whole: a recording
// notes it as one it cannot read (the game's own are a few kilobytes).
constexpr off_t FILE_LIMIT = 64 << 20;

// The bytes of a regular file, following links; false for anything else or
// one that cannot be read whole.
bool readRegular(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= FILE_LIMIT;
  char chunk[65536];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() > static_cast<std::size_t>(FILE_LIMIT)) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool missing(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string whereFrom(const ReplayDataFile& file) {
  switch (file.from) {
    case ReplayDataFile::CURRENT: return "from the current folder";
    case ReplayDataFile::DATA: return "from the data folder " + dataFolder();
    default: return "missing";
  }
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  const unsigned int size = SHA256_DIGEST_LENGTH;
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, bytes.data(), bytes.size());
  SHA256_Final(digest, &context);
  static const char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += DIGITS[digest[i] >> 4];
    hex += DIGITS[digest[i] & 15];
  }
  return hex;
}

std::string dataFilePath(const std::string& name) { return readableHostPath(name); }

std::vector<ReplayDataFile> findDataFiles() {
  std::vector<ReplayDataFile> files;
  for (const char* name : DATA_FILE_NAMES) {
    ReplayDataFile file;
    file.name = name;
    const std::string path = dataFilePath(name);
    std::string bytes;
    if (readRegular(path, bytes)) {
      file.sha256 = sha256Hex(bytes);
      file.from = path == name ? ReplayDataFile::CURRENT : ReplayDataFile::DATA;
    }
    files.push_back(std::move(file));
  }
  return files;
}

std::string dataFilesDiffer(const std::vector<ReplayDataFile>& recorded, const std::vector<ReplayDataFile>& here) {
  for (const ReplayDataFile& want : recorded)
    for (const ReplayDataFile& have : here) {
      if (have.name != want.name || have.sha256 == want.sha256) continue;
      if (want.from == ReplayDataFile::MISSING)
        return "the data file " + want.name + " is there (" + whereFrom(have) + "); the recorded run had none";
      const std::string hint = "; name the folder of the recorded run's data with --data=DIR";
      if (have.from == ReplayDataFile::MISSING) return "the data file " + want.name + " is missing" + hint;
      return "the data file " + want.name + " (" + whereFrom(have) + ") differs from the recorded run's" + hint;
    }
  return "";
}

std::string driveCRelative(const std::string& hostPath) {
  const std::string root = driveCFolder() + "/";
  if (hostPath.size() <= root.size() || hostPath.compare(0, root.size(), root) != 0) return "";
  return hostPath.substr(root.size());
}

DriveCRead findOnDriveC(const std::string& relative, int64_t look) {
  DriveCRead read;
  read.look = look;
  read.path = relative;
  const std::string path = driveCFolder() + "/" + relative;
  if (missing(path))
    read.found = DriveCRead::NONE;
  else
    read.found = readRegular(path, read.bytes) ? DriveCRead::FILE : DriveCRead::OTHER;
  return read;
}

bool serveOnDriveC(const DriveCRead& read) {
  // The copy holds no links, and none is followed if one is there: each
  // folder on the way must be a real one.
  const std::string root = driveCFolder();
  std::string path = root;
  for (std::size_t start = 0; start <= read.path.size();) {
    std::size_t slash = read.path.find('/', start);
    if (slash == std::string::npos) slash = read.path.size();
    path += "/" + read.path.substr(start, slash - start);
    start = slash + 1;
    struct stat st;
    const bool last = slash == read.path.size();
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      if (!last && ::mkdir(path.c_str(), 0777) != 0) return false;
    } else if (!last && !S_ISDIR(st.st_mode)) {
      return false;
    }
  }
  struct stat st;
  if (read.found == DriveCRead::OTHER && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  // What is there goes first: a file, a link or an empty folder.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && ::rmdir(path.c_str()) != 0 && errno != ENOENT) return false;
  if (read.found == DriveCRead::NONE) return true;
  if (read.found == DriveCRead::OTHER) return ::mkdir(path.c_str(), 0777) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < read.bytes.size()) {
    const ssize_t n = ::write(fd, read.bytes.data() + done, read.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == read.bytes.size();
}

void WrittenFiles::wrote(const std::string& relative) {
  std::string bytes;
  const std::string path = driveCFolder() + "/" + relative;
  // Something that is no file the game can read back (a folder, say) gets
  // the hash of the words "not a file".
  sha256_[relative] = missing(path) ? "" : readRegular(path, bytes) ? sha256Hex(bytes) : sha256Hex("not a file");
}

std::vector<DriveCWritten> WrittenFiles::list() const {
  std::vector<DriveCWritten> files;
  for (const auto& [path, sha] : sha256_) files.push_back({path, sha});
  return files;
}

std::string writtenFilesDiffer(const std::vector<DriveCWritten>& recorded, const std::vector<DriveCWritten>& here) {
  std::map<std::string, std::pair<const std::string*, const std::string*>> both;
  for (const DriveCWritten& w : recorded) both[w.path].first = &w.sha256;
  for (const DriveCWritten& w : here) both[w.path].second = &w.sha256;
  for (const auto& [path, shas] : both) {
    if (!shas.first) return "this run wrote drive C's " + path + ", the recorded run did not";
    if (!shas.second) return "the recorded run wrote drive C's " + path + ", this one did not";
    if (*shas.first != *shas.second) return "drive C's " + path + " is not as the recorded run left it";
  }
  return "";
}

}  // namespace host
