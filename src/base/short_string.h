// The game's strings: a length byte and at most N characters (N <= 255).
// Nothing ever reads or writes past the length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

template <int N>
struct ShortString {
  static_assert(N > 0 && N <= 255);
  uint8_t length = 0;
  char chars[N] = {};

  std::string_view view() const { return {chars, length}; }
  void clear() { length = 0; }
  void assign(std::string_view s) {
    length = static_cast<uint8_t>(std::min<std::size_t>(s.size(), N));
    std::memcpy(chars, s.data(), length);
  }
  // Appends c; false (and nothing changes) when the string is full.
  bool append(char c) {
    if (length >= N) return false;
    chars[length++] = c;
    return true;
  }
  void dropLast() {
    if (length > 0) --length;
  }
  bool empty() const { return length == 0; }
  bool operator==(std::string_view s) const { return view() == s; }
};
