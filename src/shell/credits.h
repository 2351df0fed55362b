// The way out of the program.
#pragma once

// Text mode, the credit lines and their glow, the music faded; exit 0.
[[noreturn]] void exitWithCredits();
