// Where the program finds its data files (the picture file, the word lists,
// the tune): in the current folder, as the game expects, and otherwise in the
// data folder of the installed program, so that it runs from any folder.
#pragma once

#include <string>
#include <vector>

namespace host {

// The folders a data file is looked for in after the current folder, in
// order: the one --data (setDataFolder) or else QUORBLEX_DATA names (that
// one alone), else the installed one beside the program
// (<prefix>/share/quorblex for <prefix>/bin/quorblex, so an unpacked or
// relocated install finds its own), the build tree's (data/ beside the
// program) and the folder the build was configured to install to.
std::vector<std::string> dataFolders();

// The first of dataFolders() that is there (else the last of them): the one
// --help names.
std::string dataFolder();
// The data folder that --data=DIR names for this run (before QUORBLEX_DATA);
// "" gives the choice back to the environment and the install.
void setDataFolder(const std::string& folder);

// The host path a file is read from: a relative path that names nothing in
// the current folder is taken from the first data folder that holds it.
// Otherwise the path is kept, so a missing file is reported as before.
std::string readableHostPath(const std::string& hostPath);

}  // namespace host
