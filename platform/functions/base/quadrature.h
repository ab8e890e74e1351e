// Adaptive integration over a finite interval.
#pragma once

#include <complex>
#include <functional>
#include <optional>

namespace rekon {

using Integrand = std::function<std::complex<double>(double)>;

// The integral from `a` to `b`, as a rule to 13 digits of the integral of |f|; nothing if not even
// 10 can be had. `f` is not evaluated at the ends, where it may be singular.
std::optional<std::complex<double>> integrate(const Integrand& f, double a, double b);

}  // namespace rekon
