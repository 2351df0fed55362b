// Inside the host layer: text from outside (a file's name, a line of it)
// made safe for the terminal before it goes into a message.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The text with every control character (C0, DEL, C1), and every byte that
// is no part of well-formed UTF-8, written as \xNN; the rest as it is. A
// NUL cannot cut the line short, nor an escape sequence reach the terminal.
std::string printable(std::string_view text);

}  // namespace host
