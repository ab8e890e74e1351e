// Decimal texts, read the same way in every locale.
#pragma once

#include <optional>
#include <string_view>

namespace rekon {

// Whether `text` begins as a decimal number does: with a digit or a point, after an optional sign.
// No other text is one.
constexpr bool starts_like_decimal(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  return !text.empty() && (text[0] == '.' || (text[0] >= '0' && text[0] <= '9'));
}

// The nearest double, when the whole of `text` is a decimal number with an optional sign and
// exponent. Beyond the range of a double that is an infinity.
std::optional<double> parse_decimal(std::string_view text);

// The number that `text` starts with, in any notation of strtod; what follows it is passed over.
std::optional<double> parse_leading_number(const char* text);

}  // namespace rekon
