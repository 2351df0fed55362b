// The parts of the usage that follow the options: the keys, the files, the
// environment and the exit statuses. The man page is made from the usage, so
// this is the one place they are written for the command line.
//
// The layout is what the man page maker reads: a heading ends in ":" at the
// start of a line; an entry starts with two spaces, its term, at least two
// spaces and its text; deeper lines go on with the entry before them.
#include "host/port/host_options.h"

namespace host {

// Written by hand and tied to no table, so a changed key, file or exit status must be changed here
// too; the settings file's path, for one, is also built in PortConfig::defaultPath(). The leading
// newline leaves a blank line after whatever stands before it. The text is cut in two around
// QUORBLEX_INSTALL_DATA_DIR, set between "(" and ")"; starting from a std::string makes each +
// join text. In a new entry, two spaces in a row end the term, so a term may hold single spaces
// only, as "Print Screen" does, and a long term can stand alone with its text on deeper lines.
std::string usageDetails() {
  return std::string(
             "\n"
             "Keys:\n"
             "  arrows, Home, End, PgUp, PgDn, keypad digits\n"
             "              walk in eight directions (the direction stays until changed)\n"
             "  Enter       stop\n"
             "  Tab         dash five pixels in the current direction (hold it to run)\n"
             "  Space       close the eyes for 72 frames: walk through everything\n"
             "  F1          help (scroll with the arrows, 8 and 2, or the mouse; Esc closes)\n"
             "  F2          sound effects and music on or off\n"
             "  F3          speed menu: 1 normal, 2 fast, 3 turbo\n"
             "  Esc         quit? y/n\n"
             "  Alt+Enter   full screen and back\n"
             "  Print Screen  a screenshot of the picture\n"
             "  A game pad: d-pad or left stick to walk, A Space, B Enter, X Tab, Y F1,\n"
             "              Start Esc, Back F2, right shoulder F3; left shoulder with\n"
             "              A or B answers y or n, with the d-pad 0, 1, 2, 3\n"
             "\n"
             "Files:\n"
             "  quorblex.pic, quorblex.w3, quorblex.w4, quorblex.w5, quorblex.mod\n"
             "              the art, the word lists and the tune: read from the current\n"
             "              folder, else from the folder --data or else QUORBLEX_DATA\n"
             "              names, else from the installed data folder (") +
         QUORBLEX_INSTALL_DATA_DIR +
         ")\n"
         "  DRIVE_C/zentrova/quorblex/quorblex.cfg\n"
         "              the settings (music or not); delete it to be asked again\n"
         "  DRIVE_C/zentrova/quorblex/quorblex.top\n"
         "              the high scores\n"
         "  $XDG_STATE_HOME/quorblex/replays/YYYY-MM-DDTHH-MM-SSZ-NN.replay\n"
         "              the recordings of the newest twenty runs in the window\n"
         "              (~/.local/state/quorblex/replays/)\n"
         "  $XDG_CONFIG_HOME/quorblex/quorblex.conf\n"
         "              the port's settings: window, scaling, pause, volumes\n"
         "              (~/.config/quorblex/quorblex.conf)\n"
         "  $XDG_PICTURES_DIR/quorblex-DATE-TIME.png, ...-4x3.png\n"
         "              screenshots (else the home folder)\n"
         "  $XDG_RUNTIME_DIR/quorblex/replay-drive-c-XXXXXX\n"
         "              a replay's copy of drive C while it plays (else in\n"
         "              $XDG_STATE_HOME/quorblex/)\n"
         "\n"
         "Environment:\n"
         "  QUORBLEX_DRIVE_C  the folder that stands for drive C (DRIVE_C above), else\n"
         "              $XDG_DATA_HOME/quorblex/drive_c (~/.local/share/quorblex/drive_c)\n"
         "  QUORBLEX_DATA  the folder of the data files (--data=DIR comes first)\n"
         "  QUORBLEX_SEED  the seed of the random numbers, 0..4294967295 (else the clock)\n"
         "  QUORBLEX_MACHINE=virtual  the virtual machine (no window, a virtual clock)\n"
         "  QUORBLEX_KEYS=FILE  virtual machine: the key script\n"
         "  QUORBLEX_CAPTURE=DIR  virtual machine: snaps and events.log go here\n"
         "  QUORBLEX_WAV=FILE  virtual machine: the sound, as a 48 kHz 16-bit mono WAV\n"
         "  QUORBLEX_HEAP=BYTES  virtual machine: the most heap the program may take\n"
         "\n"
         "Exit status:\n"
         "  0           after the credit screen, or when the window is closed\n"
         "  1           no window could be opened\n"
         "  2           an unknown --option, or one with a missing or unwanted value;\n"
         "              virtual machine: a key script or setting it cannot use\n"
         "              a --record or --replay file that cannot be written or read\n"
         "  NNN         the DOS error number of \"Runtime error NNN at PLACE.\" on standard\n"
         "              error: 2 file not found, 3 path not found, 5 access denied,\n"
         "              100 a record not read whole (or a high-score table that is\n"
         "              there but cannot be opened), 101 data not written whole,\n"
         "              203 out of memory; 5 also when another game or user holds\n"
         "              drive C's lock for more than 5 seconds\n"
         "  129, 130, 143  after SIGHUP (the terminal closed), SIGINT, SIGTERM\n"
         "  250, 251    virtual machine: the script's end, or 600 s past its last event\n"
         "  244         --replay: the file was recorded by another version\n"
         "  245         --replay: the file is damaged\n"
         "  246         --replay: the file is truncated; replayed to where it stops\n"
         "  247         --replay: out of step with the recording (or a key script's check)\n"
         "  248         --replay: the data files differ from the recorded run's\n"
         "  249         --replay in the window: stopped by a key, the close button or a\n"
         "              signal before its end\n";
}

}  // namespace host
