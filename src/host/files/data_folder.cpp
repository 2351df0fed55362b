// The data folder of the installed program.
#include "host/files/data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The folder of the running program, from the kernel (symbolic links to
// the program are resolved, so a link in ~/bin still finds the install).
std::string programFolder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string path(buffer, static_cast<std::size_t>(n));
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string& chosenFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void setDataFolder(const std::string& folder) { chosenFolder() = folder; }

std::string dataFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  if (const char* named = std::getenv("QUORBLEX_DATA"); named && *named) return named;
  if (std::string bin = programFolder(); !bin.empty()) {
    std::string beside = bin + "/" + QUORBLEX_DATA_FROM_BIN;
    if (exists(beside)) return beside;
  }
  return QUORBLEX_INSTALL_DATA_DIR;
}

std::string readableHostPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] == '/') return hostPath;
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0 || errno != ENOENT) return hostPath;
  std::string installed = dataFolder() + "/" + hostPath;
  return exists(installed) ? installed : hostPath;
}

}  // namespace host
