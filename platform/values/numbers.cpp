#include "platform/values/numbers.h"

#include <cmath>

#include "platform/values/constructors.h"
#include "platform/values/decimal.h"

namespace rekon {

IntegerTest nonint(double x) {
  if (IntTooLarge(x)) return kIntegerTooLarge;
  if (IntTooSmall(x)) return kIntegerTooSmall;
  return std::abs(x - std::round(x)) < kNumberTolerance ? kInteger : kNotInteger;
}

IntegerTest nonint(UfxCallContext*, const sComplex* number) {
  return std::abs(number->data.ip) < kNumberTolerance ? nonint(number->data.rp) : kNotInteger;
}

sComplex* ConvertBigComplex2ComplexTrunc(IovAllocator* gc, const sBigComplex* number) {
  const auto part = [](const sString* text) {
    return text != nullptr ? require_finite(parse_decimal(text->text()).value_or(0)) : 0;
  };
  return make_number(gc, part(number->_first->real), part(number->_first->imaginary));
}

}  // namespace rekon
