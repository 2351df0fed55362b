// Inside the host layer: the folder of the port's own recordings.
//
// A recording is named by its start in UTC with a sequence number, so that
// names sort in start order whatever the time zone and however many runs
// start in one second: 2026-12-21T02-21-59Z-01.replay. Only files of that
// name whose header is a replay's are the port's; the rotation removes the
// oldest of them by the start time their headers hold, never another file,
// never the new recording, and never through a link to the folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// The name a recording started at start (ns since 1970, UTC) gets with
// sequence number 1..99.
std::string recordingName(int64_t start, int sequence);
// True for a name recordingName makes.
bool isRecordingName(const std::string& name);

// Makes a new recording in folder (made when missing, never through a
// link), named by start with the next sequence number of that second, and
// keeps the newest keep recordings there, this one among them. nullptr when
// it cannot be made; path is the new file's.
std::FILE* newRecording(const std::string& folder, int64_t start, int keep, std::string& path);

}  // namespace host
