// A value as the interpreter holds it.
#pragma once

#include <cmath>
#include <limits>

#include "platform/values/constructors.h"

namespace rekon {

// A finite real number is held as a plain double, and needs no record. For any other value `real`
// is NaN, which arithmetic passes on: one test of a result tells both that its operands were real
// numbers and that it did not overflow. Numbers are copied, never pointed at, so none can change
// under its holder. All-zero bytes are the number 0.
struct Slot {
  static constexpr double kNotReal = std::numeric_limits<double>::quiet_NaN();

  double real;
  sAnyval* record;  // Null only for a real number.

  static Slot of_real(double finite) { return {finite, nullptr}; }
  // For a value that is known to be no number.
  static Slot of_record(sAnyval* value) { return {kNotReal, value}; }
  static Slot of(sAnyval* value) {
    const auto* number = as<sComplex>(value);
    const bool real = number != nullptr && number->data.ip == 0 && std::isfinite(number->data.rp);
    return {real ? number->data.rp : kNotReal, value};
  }
  static Slot of(IovAllocator* gc, scalar_val z) {
    return z.ip == 0 && std::isfinite(z.rp) ? of_real(z.rp) : of(make_number(gc, z));
  }

  bool is_real() const { return !std::isnan(real); }
  bool is_number() const { return is_real() || is<sComplex>(record); }
  bool is_error() const { return is<sError>(record); }

  // Only for a number.
  scalar_val number() const {
    return is_real() ? scalar_val{real, 0} : static_cast<const sComplex*>(record)->data;
  }
  // The value as a record that anyone may keep.
  sAnyval* value(IovAllocator* gc) const {
    return record != nullptr ? record : make_number(gc, real);
  }
};

}  // namespace rekon
