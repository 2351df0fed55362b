// The window machine (being written: falls back to the virtual machine).
#include "machine.h"

namespace host {

std::unique_ptr<Machine> makeWindowMachine() { return makeVirtualMachine(); }

}  // namespace host
