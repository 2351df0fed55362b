// What a runtime error says to a player beyond its one line: which file it
// was about and where it was looked for.
#include <unistd.h>

#include "host/files/data_folder.h"
#include "host/pc/machine.h"

namespace host {

namespace {

struct FileRead {
  std::string asked, opened;
  int error = -1;  // -1: nothing read yet
};

FileRead& lastRead() {
  static FileRead read;
  return read;
}

std::string currentFolder() {
  char here[4096];
  return ::getcwd(here, sizeof here) ? here : "the current folder";
}

}  // namespace

void noteFileRead(const std::string& asked, const std::string& opened, int dosError) {
  lastRead() = {asked, opened, dosError};
}

std::string runtimeErrorDetail(int code) {
  const FileRead& r = lastRead();
  const bool failedOpen = r.error > 0 && (code == r.error || code == 100);
  const bool shortRead = r.error == 0 && code == 100;
  if (!failedOpen && !shortRead) return "";
  if (shortRead) return r.opened + " could not be read whole: it is damaged or cut short.";
  const bool missing = r.error == 2 || r.error == 3;
  if (!missing) return r.opened + " cannot be read (no permission, or not a file).";
  if (r.asked.empty() || r.asked[0] == '/') return r.opened + " is missing.";
  std::string text = "The data file " + r.asked +
                     " is missing. It was looked for in these folders, in this order:\n  " + currentFolder() + "\n";
  for (const std::string& folder : dataFolders()) text += "  " + folder + "\n";
  return text + "Put the game's data files into one of them, or name their folder with --data=DIR.";
}

}  // namespace host
