// DOS file services and the runtime's text and record files built on them.
//
// Paths are DOS paths: "quorblex.pic" is in the process's current directory;
// "c:\zentrova\quorblex\quorblex.top" is <drive C>/zentrova/quorblex/quorblex.top,
// drive C being the folder named by QUORBLEX_DRIVE_C, else
// $XDG_DATA_HOME/quorblex/drive_c (~/.local/share/quorblex/drive_c).
// Names are matched in lower case, as DOS did not tell case apart.
//
// Every call returns a DOS error number: 0 done, 2 file not found, 3 path not
// found, 5 access denied, 6 invalid handle, 100 a record not read whole,
// 101 data not written whole, 103 file not open, 104 file not open for
// reading, 105 file not open for writing.
//
// A path that leaves its drive (".." above the root) or names a drive other
// than C stands for no host path: dosHostPath gives "" and the calls give 3.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The host path a DOS path stands for.
std::string dosHostPath(std::string_view dosPath);

// The DOS error number for the host's errno after a call on hostPath: a
// missing name is 2 when its folder is there, else 3; a full disk is 101.
int dosError(int err, const std::string& hostPath);

int dosMakeFolder(std::string_view dosPath);
int dosErase(std::string_view dosPath);
// Nothing is at the path (nor at a folder on its way), so that making the
// file afresh loses nothing. A file that is there but cannot be opened (no
// permission, a folder, a dangling link, a read error) is not missing.
bool dosFileMissing(std::string_view dosPath);

// While it lives, the game is the only one on this machine that replaces
// files in the folder of dosPath (an advisory lock of the host's, shared by
// every game; the same process may hold it more than once). The replacing
// files below take it themselves; a read-merge-replace holds it throughout.
class FolderLock {
 public:
  explicit FolderLock(std::string_view dosPath);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  std::string folder_;
};

// Gives file `from` the name `to`, replacing a file of that name in one step,
// so that at any moment `to` is either the old file or the new one.
int dosReplace(std::string_view from, std::string_view to);

// A text file as the runtime kept it: lines end with CR LF or LF alone, a
// Ctrl-Z (26) ends the file, a line longer than 255 characters is cut to 255
// (the rest of it is skipped).
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  int openRead(std::string_view dosPath);
  // Creates (or replaces) the file. With safeReplace the lines go to a
  // temporary file of a unique name in the same folder (never through a
  // link) that close() flushes to disk and renames over the old one, so a
  // stop part way never leaves half a file.
  int create(std::string_view dosPath, bool safeReplace = false);
  // At the end of the file (or at a Ctrl-Z).
  int atEnd(bool& end);
  // Reads the next line (without its end). Past the end it reads "".
  int readLine(std::string& line);
  // Writes the line and CR LF.
  int writeLine(std::string_view line);
  int close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  // Closes what is open and starts afresh on dosPath.
  void begin(std::string_view dosPath, bool writing);
  int fill();
  int flush();
  int fd_ = -1;
  bool writing_ = false;
  int error_ = 0;  // the first failed write; a safe replace then keeps the old file
  bool eof_ = false;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::string path_, tempPath_;
};

// A file of fixed-size records (the runtime's typed file).
class RecordFile {
 public:
  explicit RecordFile(uint16_t recordSize) : recordSize_(recordSize) {}
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  int openRead(std::string_view dosPath);
  int create(std::string_view dosPath);
  // Creates a temporary file for a new version of dosTarget: in its folder,
  // named after dosTempName with a unique suffix, never through a link; the
  // folder is locked (FolderLock) until replace() or the file's end. Stale
  // temporary files of that name, left by runs that were stopped, go first.
  int createReplacement(std::string_view dosTempName, std::string_view dosTarget);
  // Closes the replacement if open and gives it the target's name in one
  // step. Without it the temporary file is removed when the object ends.
  int replace();
  int atEnd(bool& end);
  // Reads one record; 100 when fewer than recordSize bytes are left.
  int read(void* record);
  // Writes one record; 101 when it could not be written whole.
  int write(const void* record);
  // Flushes the file's data to the disk (DOS's commit-file call).
  int commit();
  int close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  void abandonReplacement();
  uint16_t recordSize_;
  int fd_ = -1;
  bool written_ = false;
  std::string path_;  // of a file made by create()
  std::string tempPath_, target_;
};
