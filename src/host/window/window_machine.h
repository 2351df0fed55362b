// The window machine: a real window, real time and the sound device.
#pragma once

#include <memory>

#include "host/pc/machine.h"

namespace host {

std::unique_ptr<Machine> makeWindowMachine();

}  // namespace host
