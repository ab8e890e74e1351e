/*
 * Looks up one number in the user's settings file, which is read anew at each call. A heading in
 * square brackets decides whether the entries after it belong to the wanted key. The first entry
 * there with the wanted name settles the answer, even if its value is no number.
 */
#include "platform/com/settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>

namespace rekon {
namespace {

std::string settings_path() {
  const char* folder = std::getenv("XDG_CONFIG_HOME");
  if (folder != nullptr && *folder != '\0') return std::string(folder) + "/rekon/settings";
  const char* home = std::getenv("HOME");
  return home != nullptr ? std::string(home) + "/.config/rekon/settings" : "";
}

std::string_view trimmed(std::string_view text) {
  constexpr char kBlanks[] = " \t\r";
  // For a text of blanks alone the search gives npos, and npos + 1 is 0, so the text becomes
  // empty.
  text = text.substr(0, text.find_last_not_of(kBlanks) + 1);
  return text.empty() ? text : text.substr(text.find_first_not_of(kBlanks));
}

std::optional<std::uint32_t> number_of(std::string_view text) {
  std::uint32_t number = 0;
  // The size test keeps a single quote from serving as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    // Copies at most four bytes; a shorter text leaves the rest 0. On a little-endian machine "A"
    // gives 65.
    text.substr(1, text.size() - 2).copy(reinterpret_cast<char*>(&number), sizeof number);
    return number;
  }
  const bool hexadecimal = text.starts_with("0x");
  if (hexadecimal) text.remove_prefix(2);
  const char* end = text.data() + text.size();
  const auto read = std::from_chars(text.data(), end, number, hexadecimal ? 16 : 10);
  // The number must fill the whole text: "12x" gives nothing, and neither does 4294967296, which
  // exceeds 32 bits.
  return read.ec == std::errc() && read.ptr == end ? std::optional(number) : std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> read_setting(std::string_view key, std::string_view name) {
  std::ifstream file(settings_path());
  bool under_key = false;
  for (std::string stored; std::getline(file, stored);) {
    const std::string_view line = trimmed(stored);
    const auto equals = line.find('=');
    if (line.starts_with('[') && line.ends_with(']')) {
      under_key = line.substr(1, line.size() - 2) == key;
    } else if (under_key && equals != line.npos && trimmed(line.substr(0, equals)) == name) {
      return number_of(trimmed(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

}  // namespace rekon
