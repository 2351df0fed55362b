// Inside the host layer: why the game stopped, in a dialog, for a player who
// started it from a menu and has no terminal to read it in.
#pragma once

#include <string>

namespace host {

// The title of the dialog's window.
constexpr const char* ERROR_DIALOG_TITLE = "Quorblexia: the game stopped";

// Shows the message and waits for the player to close it; does nothing
// when no dialog can be shown (SDL's video not started, no display).
void showErrorDialog(const std::string& message);

}  // namespace host
