#include "support/conversions.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/values/decimal.h"
#include "platform/values/numbers.h"

namespace rekon {
namespace {

std::optional<double> read_real(const sComplex* number) {
  if (number != nullptr && std::abs(number->data.ip) < kNumberTolerance) return number->data.rp;
  return std::nullopt;
}

std::optional<double> read_real(const char* text) {
  const auto x = text != nullptr ? parse_leading_number(text) : std::nullopt;
  return x && std::isfinite(*x) ? x : std::nullopt;
}

// Null unless the number is real.
const char* real_text(const sBigComplex* number) {
  if (number == nullptr || number->_first->imaginary != nullptr) return nullptr;
  return number->_first->real->data.val;
}

int not_an_int(bool strict) { return strict ? throw "NotAnInt" : 0; }

int to_int(std::optional<double> x, bool strict) {
  return x ? double_to_int(*x, strict) : not_an_int(strict);
}

double to_real(std::optional<double> x, bool strict) {
  if (!x && strict) throw "NotReal";
  return x.value_or(0);
}

}  // namespace

int double_to_int(double x, bool strict) {
  const double magnitude = std::abs(x);
  if (magnitude > INT_MAX) return 0;
  const double whole = std::trunc(magnitude + kNumberTolerance);
  if (magnitude - whole < kNumberTolerance) return static_cast<int>(std::copysign(whole, x));
  return not_an_int(strict);
}

int number_to_int(const sComplex* number, bool strict) { return to_int(read_real(number), strict); }

int text_to_int(const char* text, bool strict) {
  if (text == nullptr || text[std::strspn(text, "0123456789. -")] != '\0')
    return not_an_int(strict);
  return to_int(read_real(text), strict);
}

int big_number_to_int(const sBigComplex* number, bool strict) {
  return text_to_int(real_text(number), strict);
}

int value_to_int(const sAnyval* value, bool strict) {
  if (const auto* big = as<sBigComplex>(value)) return big_number_to_int(big, strict);
  if (const auto* text = as<sSymbolicExpression>(value)) return text_to_int(text->data.val, strict);
  return number_to_int(as<sComplex>(value), strict);
}

double real_of_number(const sComplex* number, bool strict) {
  return to_real(read_real(number), strict);
}

double real_of_text(const char* text, bool strict) { return to_real(read_real(text), strict); }

double real_of_bigcomplex(const sBigComplex* number, bool strict) {
  return real_of_text(real_text(number), strict);
}

}  // namespace rekon
