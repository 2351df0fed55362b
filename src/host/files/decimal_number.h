// Inside the host layer: the one way the host reads a decimal number from
// text (its settings, the environment, the scripts): the whole text, digits
// only (after a '-' for a signed type; no '+', no blanks), in low..high.
#pragma once

#include <charconv>
#include <limits>
#include <string_view>

namespace host {

template <typename T>
bool parseDecimal(std::string_view text, T& value, T low = std::numeric_limits<T>::min(),
                  T high = std::numeric_limits<T>::max()) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace host
