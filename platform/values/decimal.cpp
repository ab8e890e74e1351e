#include "platform/values/decimal.h"

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace rekon {
namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Most numbers of a document have a few digits, a point perhaps, and no exponent. Their digits
// make a whole number and the point a power of ten, both exact doubles, and so one division gives
// the nearest double, as the long way does.
std::optional<double> parse_short_decimal(std::string_view text) {
  std::uint64_t whole = 0;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 15) return std::nullopt;
      whole = whole * 10 + static_cast<unsigned>(c - '0');
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  return static_cast<double>(whole) / kPowersOfTen[decimals];
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  // "inf" and "nan" are no numbers here.
  if (!starts_like_decimal(text)) return std::nullopt;
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (const auto magnitude = parse_short_decimal(text)) return negative ? -*magnitude : *magnitude;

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
