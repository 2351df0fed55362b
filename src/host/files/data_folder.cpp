// The data folder of the installed program.
#include "host/files/data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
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

std::vector<std::string> dataFolders() {
  if (!chosenFolder().empty()) return {chosenFolder()};
  if (const char* named = std::getenv("QUORBLEX_DATA"); named && *named) return {named};
  std::vector<std::string> folders;
  if (std::string bin = programFolder(); !bin.empty()) {
    folders.push_back(std::filesystem::path(bin + "/" + QUORBLEX_DATA_FROM_BIN).lexically_normal().string());
    // A program run where it was built has its data made beside it.
    if (exists(bin + "/data/quorblex.pic")) folders.push_back(bin + "/data");
  }
  if (folders.empty() || folders.front() != QUORBLEX_INSTALL_DATA_DIR) folders.push_back(QUORBLEX_INSTALL_DATA_DIR);
  return folders;
}

std::string dataFolder() {
  const std::vector<std::string> folders = dataFolders();
  for (const std::string& folder : folders)
    if (exists(folder)) return folder;
  return folders.back();
}

std::string readableHostPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] == '/') return hostPath;
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0 || errno != ENOENT) return hostPath;
  for (const std::string& folder : dataFolders())
    if (std::string installed = folder + "/" + hostPath; exists(installed)) return installed;
  return hostPath;
}

}  // namespace host
