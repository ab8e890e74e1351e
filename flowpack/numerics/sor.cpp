#include "flowpack/numerics/elliptic.h"

namespace rekon {
namespace {

constexpr int kMaxIterations = 1000;
constexpr double kReduction = 1e-5;  // Of the residual of the guess.
constexpr double kRoundingLevel = 1e-14;

// Sums the residuals of the points that it is shown.
struct ResidualNorm {
  double residuals = 0;
  double terms = 0;

  // Answers the residual at (j, l).
  double add(const FivePointEquation& q, const Grid& u, std::size_t j, std::size_t l) {
    double residual = 0;
    for (double term : {q.a(j, l) * u(j + 1, l), q.b(j, l) * u(j - 1, l), q.c(j, l) * u(j, l + 1),
                        q.d(j, l) * u(j, l - 1), q.e(j, l) * u(j, l), -q.f(j, l)}) {
      residual += term;
      terms += std::abs(term);
    }
    residuals += std::abs(residual);
    return residual;
  }

  // A residual that is mere rounding cannot be reduced, and need not be.
  bool is_rounding() const { return residuals <= kRoundingLevel * in_range(terms); }
};

double quotient(double dividend, double divisor) {
  if (divisor == 0) throw_float_fault(dividend == 0 ? kFaultInvalid : kFaultDivideByZero);
  return dividend / divisor;
}

}  // namespace

void sor_solve(const FivePointEquation& equation, Grid& u, double rjac, const Poll& poll) {
  ResidualNorm initial;
  for_each_interior(u.rows(),
                    [&](std::size_t j, std::size_t l) { initial.add(equation, u, j, l); });
  if (initial.is_rounding()) return;

  const double radius2 = in_range(rjac * rjac);
  double omega = 1;
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    poll();
    ResidualNorm norm;
    for (std::size_t parity : {0, 1}) {
      for_each_of_parity(u.rows(), parity, [&](std::size_t j, std::size_t l) {
        u(j, l) -= quotient(omega * norm.add(equation, u, j, l), equation.e(j, l));
      });
      const bool first = iteration == 0 && parity == 0;
      omega = quotient(1, 1 - radius2 * (first ? 0.5 : 0.25 * omega));
    }
    if (norm.is_rounding() || norm.residuals < kReduction * initial.residuals) return;
  }
  throw "too many iterations";
}

}  // namespace rekon
