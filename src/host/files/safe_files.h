// Inside the host layer: the POSIX pieces that keep the player's files safe.
// Game code never includes this header; it uses runtime_files.h.
//
// - Reading refuses anything that is not a regular file (a folder, a named
//   pipe, a device), without ever blocking in open.
// - A file written for the player goes to a temporary file of a unique name
//   in the same folder, created exclusively and never through a link, and
//   then takes the real name in one rename.
// - Every game on this machine that replaces a file in a folder holds an
//   advisory lock on that folder meanwhile, so two games saving at once take
//   turns, and a temporary file found under the lock is one that a stopped
//   run left behind.
#pragma once

#include <string>
#include <vector>

namespace host {

// Opens a regular file for reading (blocking reads). Gives 0, or the errno:
// EISDIR for a folder, EINVAL for a pipe, device or socket.
int openRegularFile(const std::string& path, int& fd);

// Reads a whole regular file of at most maxBytes. Gives 0 or an errno
// (EFBIG when the file is larger); never throws.
int readRegularFile(const std::string& path, std::vector<char>& data, std::size_t maxBytes);

// Nothing is there (so nothing would be lost by making the file afresh):
// the name, or a folder on its way, does not exist. A dangling link is there.
bool pathIsMissing(const std::string& path);

// Creates a new, empty file named prefix + "." + six random letters or
// digits in folder: O_EXCL and O_NOFOLLOW, mode 0644 (less the umask).
// Gives 0 and the fd and path, or the errno. Removes the stale temporary
// files of prefix first, so call it with the folder locked.
int createTemporaryFile(const std::string& folder, const std::string& prefix, int flags, int& fd, std::string& path);

// Removes the files in folder named prefix, or prefix + "." + six letters
// or digits: regular files only, links and folders are left alone.
void removeStaleTemporaryFiles(const std::string& folder, const std::string& prefix);

// The advisory lock on a folder (flock on the folder itself, so no file of
// its own is left in drive C). Counted within the process: the inner lock of
// the same folder costs nothing. A folder that cannot be opened is not
// locked; what is done in it then reports its own error.
void lockFolder(const std::string& folder);
void unlockFolder(const std::string& folder);

// Writing past the file-size limit (ulimit -f) fails with EFBIG instead of
// killing the program, so that it is reported as a write error.
void ignoreFileSizeSignal();

}  // namespace host
