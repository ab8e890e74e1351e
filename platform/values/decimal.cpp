#include "platform/values/decimal.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

namespace rekon {

std::optional<double> parse_decimal(std::string_view text) {
  // "inf" and "nan" are no numbers here.
  if (!starts_like_decimal(text)) return std::nullopt;
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);

  double magnitude = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (end != text.data() + text.size()) return std::nullopt;
  if (problem == std::errc::result_out_of_range) {
    // from_chars does not say at which end of the range.
    magnitude = *parse_leading_number(std::string(text).c_str());
  }
  return negative ? -magnitude : magnitude;
}

std::optional<double> parse_leading_number(const char* text) {
  static const locale_t plain = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  char* end = nullptr;
  const double x = strtod_l(text, &end, plain);
  return end != text ? std::optional(x) : std::nullopt;
}

}  // namespace rekon
