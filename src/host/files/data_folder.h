// Where the program finds its data files (the picture file, the word lists,
// the tune): in the current folder, as the game expects, and otherwise in the
// data folder of the installed program, so that it runs from any folder.
#pragma once

#include <string>

namespace host {

// The data folder: the one the --data option names (setDataFolder), else the
// one named by QUORBLEX_DATA, else the installed one
// beside the program (<prefix>/share/quorblex for <prefix>/bin/quorblex, so
// an unpacked or relocated install finds its own), else the folder the build
// was configured to install to when that is there.
std::string dataFolder();
// The data folder that --data=DIR names for this run (before QUORBLEX_DATA);
// "" gives the choice back to the environment and the install.
void setDataFolder(const std::string& folder);

// The host path a file is read from: a relative path that names nothing in
// the current folder is taken from the data folder when the file is there.
// Otherwise the path is kept, so a missing file is reported as before.
std::string readableHostPath(const std::string& hostPath);

}  // namespace host
