// What every fuzz target shares: a scratch folder of its own on a RAM disk
// for the current directory and drive C, the runtime's stop turned into an
// exception (so that a reported error ends one input, not the fuzzer), and
// the runtime's heap handed back between inputs.
//
// The targets link with --wrap for hostExit and hostGetMem (see
// CMakeLists.txt): the game keeps every block until the program ends, which
// a fuzzer running millions of inputs in one process cannot afford.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Thrown where the program would have stopped with this status.
struct Stopped {
  int status;
};

// Makes the scratch folders (once per process) and goes into the current
// directory; QUORBLEX_DRIVE_C points at the drive.
void prepare();
const std::string& currentFolder();
const std::string& driveC();

// Writes a whole file.
void writeFile(const std::string& path, std::string_view bytes);
// The whole file, or "" when it cannot be read.
std::string readFile(const std::string& path);

// Blocks of the runtime's heap taken after mark() are given back by release().
void markHeap();
void releaseHeap();

// The screen, back buffer and sprites, for readers that draw what they read.
void prepareGraphics();

// Stops the fuzzer with a finding: the message and an abort.
[[noreturn]] void fail(const std::string& message);

}  // namespace fuzz
