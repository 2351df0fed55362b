// The virtual machine: a clock that moves only when the program waits, input
// from a key script, and the program's output captured to files.
#pragma once

#include <memory>

#include "host/pc/machine.h"

namespace host {

// Reads its settings from the environment (QUORBLEX_KEYS, QUORBLEX_CAPTURE,
// QUORBLEX_WAV, QUORBLEX_HEAP); one it cannot use ends the program with 2.
std::unique_ptr<Machine> makeVirtualMachine();

}  // namespace host
