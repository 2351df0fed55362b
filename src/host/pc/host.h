// The host layer: everything the game expects of DOS, the BIOS, the VGA card,
// the PC speaker, the mouse driver and the sound card, offered as plain calls.
// Game code sees the host only through this header and runtime_files.h.
//
// Two machines stand behind these calls, chosen by hostStart() from the
// environment: the window machine (a real window, real time, real sound) and
// the virtual machine (virtual clock, scripted input, captured output).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// ---- Start and end -------------------------------------------------------

// Chooses and starts the machine (QUORBLEX_MACHINE=virtual selects the
// virtual one). Calling any other host function first starts the virtual
// machine with no script and no capture, which is what unit tests rely on.
// A replay (--replay FILE) hands the game the recorded switches in place of
// argc and argv.
void hostStart(int& argc, char**& argv);

// Ends the program with this exit status, at once: flushes the event log,
// the captured sound and the standard streams, closes the window.
[[noreturn]] void hostExit(int status);

// ---- Video ---------------------------------------------------------------

// The 64000 bytes of mode-13h video memory. Writes are shown as they stand.
extern uint8_t VIDEO_PAGE[64000];

constexpr uint8_t VIDEO_MODE_TEXT = 0x03;
constexpr uint8_t VIDEO_MODE_GRAPHICS = 0x13;

// Video BIOS mode set. Mode 13h loads the default VGA palette; mode 3 clears
// the text screen and loads the default text palette.
void hostSetVideoMode(uint8_t mode);
uint8_t hostVideoMode();

// The DAC: 256 entries of three 6-bit components. Values above 63 are cut to
// their low six bits, as the DAC took them.
void hostSetDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void hostGetDac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

// Returns at the start of the next vertical retrace (70.086 Hz); a call made
// exactly at the start of a retrace waits for the following one.
void hostWaitRetrace();
// The page now holds the whole picture of this retrace (the frame's copy is
// done): a display may show it at once rather than at the next wait.
void hostPictureReady();

// ---- Console (text mode) -------------------------------------------------

// Writes one line at the cursor with the current attribute, then a line
// break, scrolling the 80 x 25 text screen as needed. The line also goes to
// standard output. Returns a DOS error number, 0 when written.
int hostConsoleWriteLine(std::string_view line);

// The console's Ctrl+Break check. On this host Ctrl+Break and Ctrl+C are
// ordinary keys whatever the setting; the call is kept for the game's sake.
void hostSetBreakCheck(bool on);

// ---- Keyboard ------------------------------------------------------------

// True when a key code is waiting in the 15-key buffer. A test that finds
// nothing lets the machine breathe (the virtual clock moves 10 us).
bool hostKeyPressed();

// Reads one byte: the character of an ordinary key, or 0 followed (on the
// next call) by the scan code of an extended key. Waits for a key when none
// is waiting.
uint8_t hostReadKey();

// ---- Time ----------------------------------------------------------------

// Waits ms milliseconds (sleeping; the virtual clock moves exactly ms).
void hostDelay(uint16_t ms);

// ---- Speaker -------------------------------------------------------------

// A square wave of hz Hz from now on (0 is the same as hostNoSound).
void hostSound(uint16_t hz);
void hostNoSound();

// ---- Mouse driver (software interrupt 33h) -------------------------------

struct MouseRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Functions 0 (reset: AX = 0xFFFF when present, BX buttons), 3 (BX buttons,
// CX x, DX y in driver units: screen pixel X, Y is driver 2X, 2Y),
// 7 (x range CX..DX) and 8 (y range CX..DX). Other functions do nothing.
void hostMouseInterrupt(MouseRegisters& regs);

// ---- Memory --------------------------------------------------------------

// One heap block of bytes, zero-filled, held until the program ends. A request
// the heap cannot meet stops the program with runtime error 203 at place.
void* hostGetMem(std::size_t bytes, const char* place);

// ---- Runtime error report ------------------------------------------------

// Writes "Runtime error NNN at PLACE." to standard error and ends the program
// with exit status code. Nothing is cleaned up first.
[[noreturn]] void runtimeError(int code, const char* place);

// The runtime's I/O check: stops with runtimeError(code, place) unless code
// is 0.
void ioCheck(int code, const char* place);

// ---- Random numbers ------------------------------------------------------

// Seeds the generator from the clock, or from QUORBLEX_SEED when set.
void hostRandomize();
// Seeds it with a fixed value (tests).
void hostRandomSeed(uint32_t seed);
// A uniform integer 0..n-1 (0 when n is 0).
uint16_t hostRandom(uint16_t n);
// A uniform real number in [0, 1).
double hostRandomReal();

// ---- Music (the sound card and its player kit) ---------------------------

// The four calls of the music kit, with the kit's arguments; they are logged
// by the virtual machine. hostMusicPlayFile returns 0 when the module was
// loaded and plays, 2 when music is already playing, another non-zero number
// when it cannot play (file missing or not a module, no sound output).
void hostMusicInit();
int hostMusicPlayFile(std::string_view name, int device, int rate, int option, int mode);
void hostMusicSetVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4);
void hostMusicStop();
