// Per-user settings, kept in the text file $XDG_CONFIG_HOME/rekon/settings:
//
//   [Software\Brenlow\Orvale\Preferences]
//   DebuggingOutput = 0
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rekon {

// The 32-bit setting `name` under `key`. It is written in decimal, in hexadecimal after "0x", or as
// a text in double quotes, whose first four bytes are the number. Nothing on any failure.
std::optional<std::uint32_t> read_setting(std::string_view key, std::string_view name);

}  // namespace rekon
