// Numbers and decimal texts as machine integers and doubles.
//
// A conversion that fails answers 0, or when `strict` throws the text "NotAnInt" or "NotReal".
// A null argument fails. Within kNumberTolerance, a number counts as whole and as real.
#pragma once

#include "interfaces/values.h"

namespace rekon {

// A magnitude beyond the largest int answers 0 without failing.
int double_to_int(double x, bool strict);
int number_to_int(const sComplex* number, bool strict);
// Only digits, points, spaces and minus signs may occur.
int text_to_int(const char* text, bool strict);
int big_number_to_int(const sBigComplex* number, bool strict);
// A number, a big number, or a symbolic expression whose text is one.
int value_to_int(const sAnyval* value, bool strict);

double real_of_number(const sComplex* number, bool strict);
double real_of_text(const char* text, bool strict);
double real_of_bigcomplex(const sBigComplex* number, bool strict);

}  // namespace rekon
