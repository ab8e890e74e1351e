// Decimal texts, read the same way in every locale.
#pragma once

#include <optional>
#include <string_view>

namespace rekon {

// The nearest double, when the whole of `text` is a decimal number with an optional sign and
// exponent. Beyond the range of a double that is an infinity.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace rekon
