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

#include "host/files/stop_signals.h"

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
// digits in folder: O_EXCL and O_NOFOLLOW, mode 0644 (less the umask). The
// file holds an flock of its own while it is open, the proof that its
// writer lives. Gives 0 and the fd and path, or the errno. Removes the stale
// temporary files of prefix first, so call it with the folder locked.
int createTemporaryFile(const std::string& folder, const std::string& prefix, int flags, int& fd, std::string& path);

// Removes the files in folder named prefix, or prefix + "." + six letters
// or digits, that are stale: regular files whose own lock is free (their
// writer is gone), or that are older than any save takes. Links and
// folders are left alone, and so is a live writer's file.
void removeStaleTemporaryFiles(const std::string& folder, const std::string& prefix);

// How long a writer waits for another one's folder lock before it gives up.
constexpr int FOLDER_LOCK_WAIT_MS = 5000;

// The advisory lock on a folder (flock on the folder itself, so no file of
// its own is left in drive C). Counted within the process: the inner lock of
// the same folder costs nothing and gives the outer one's result. A lock
// another process holds is waited for at most FOLDER_LOCK_WAIT_MS, and a
// switch-off signal ends the wait (see stop_signals.h); false then, and
// nothing may be replaced in the folder. A folder that cannot be opened is
// not locked, but true: what is done in it then reports its own error.
bool lockFolder(const std::string& folder);
void unlockFolder(const std::string& folder);

// Writes all of size bytes to fd (a write cut short goes on where it
// stopped). 0, or the errno (ENOSPC when the disk took nothing more).
int writeWhole(int fd, const char* data, std::size_t size);

// Flushes a folder's entries (a rename in it) to the disk: 0 or the errno.
int syncFolder(const std::string& folder);

// The file that path names after its links, each of which may be followed
// (linkMayBeFollowed): path itself when it is no link. False for a link
// that may not be followed, or a chain of them too long to be one.
bool followOwnLinks(const std::string& path, std::string& target);

// Whether a link at path may be followed to a file of the player's: not when
// the link belongs to another user, or sits in a folder others may write,
// unless the link is the player's own (the kernel's protected-symlinks rule,
// kept also where the kernel does not). True for anything but a link.
bool linkMayBeFollowed(const std::string& path);

}  // namespace host
