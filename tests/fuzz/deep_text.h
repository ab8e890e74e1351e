// Lets a short input stand for a deeply nested text, which the fuzzers' cap on the length of an
// input would never reach otherwise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace rekon::fuzz {

// An input that starts with a NUL, which no text may hold, is a count in its next two bytes and
// then an opening, a middle and a closing, separated by NULs. The text is the opening, repeated
// four times the count, the middle, and the closing repeated as often. Any other input is the text
// itself.
inline std::string expand_deep_text(std::string_view input) {
  constexpr std::size_t kLongest = std::size_t{1} << 23;  // Keeps one run within the timeout.
  if (input.size() < 3 || input[0] != '\0') return std::string(input);
  std::size_t count =
      4 * (static_cast<unsigned char>(input[1]) | static_cast<unsigned char>(input[2]) << 8);

  std::string_view rest = input.substr(3);
  const auto take_part = [&] {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return part;
  };
  const std::string_view opening = take_part();
  const std::string_view middle = take_part();
  const std::string_view closing = rest;

  count = std::min(count, kLongest / std::max<std::size_t>(1, opening.size() + closing.size()));
  std::string text;
  text.reserve(count * (opening.size() + closing.size()) + middle.size());
  for (std::size_t i = 0; i < count; ++i) text += opening;
  text += middle;
  for (std::size_t i = 0; i < count; ++i) text += closing;
  return text;
}

}  // namespace rekon::fuzz
