// The numerical side of a solve block, on plain arrays. The searches themselves are MINPACK's and
// NLopt's; what is added here is scaling, restarts and the judgement of what they find.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace rekon {

using Reals = std::vector<double>;

// Answers nothing where it is undefined. Whatever it throws ends the solve.
using VectorFunction = std::function<std::optional<Reals>(const Reals& x)>;

// Row i of `residuals` is to be zero, or at most zero if it is an inequality.
struct Constraints {
  VectorFunction residuals;
  std::vector<bool> is_inequality;
  double tolerance;

  double violation(std::size_t i, double residual) const {
    return is_inequality[i] && residual < 0 ? 0 : residual;
  }
  // The Euclidean norm of the violations; infinite where they are undefined.
  double violation_norm(const Reals& x) const;
};

// Each search starts from a guess at which its functions are defined, is local, and is repeatable.

// A point that meets the constraints, as exactly as the arithmetic allows, or nothing.
std::optional<Reals> find_root(const Constraints& constraints, const Reals& guess);

// A point where the norm of the violations is least.
Reals least_violation(const Constraints& constraints, const Reals& guess);

// A minimum of the one row of `objective` that meets the constraints, searched from a `start` that
// meets them. Nothing when the objective keeps falling.
std::optional<Reals> minimize(const VectorFunction& objective, const Constraints& constraints,
                              const Reals& start);

// What follows is shared by the searches.

// `x`, or `x` with its vanishing unknowns set to zero, if that meets the constraints.
std::optional<Reals> as_root(const Constraints& constraints, const Reals& x, const Reals& guess);

// Whether a row, which has `value` at x, is zero there only by underflow, as exp(-x) is far out.
bool has_faded(const VectorFunction& f, std::size_t row, Reals x, double value);

// One descent from `start`: the point where it ends, if that meets the constraints.
std::optional<Reals> descend_to_root(const Constraints& constraints, const Reals& start,
                                     const Reals& guess);

// The sizes against which changes of the unknowns are measured. An unknown that has shrunk since
// the guess may be truly small, or zero but for rounding, so the searches try it both ways.
enum class Scale { kOwnSize, kAtLeastGuess };
Reals scales_at(const Reals& x, const Reals& guess, Scale scale);

// A function's rows and their slopes at one point, by finite differences. Slopes are per unit of
// each unknown's scale, and 0 where none can be found.
struct LinearModel {
  LinearModel(const VectorFunction& f, const Reals& x, Reals values, const Reals& scales);

  // How far row i moves when every unknown moves by its scale.
  double sensitivity(std::size_t i) const;
  // The divisor that turns row i into a distance measured in scales.
  double weight(std::size_t i) const;

  Reals values;
  std::vector<Reals> slopes;  // [row][unknown]
};

// A fixed sequence of directions that favours no axis and no diagonal.
class Nudges {
 public:
  // Each component is at most `spread` times its scale.
  Reals next(const Reals& scales, double spread);

 private:
  std::mt19937 bits_;
};

Reals moved(Reals x, const Reals& direction, double factor = 1);

// Carries an exception around a C library, whose frames must not be unwound.
class ExceptionBridge {
 public:
  // Whether `action` ran to its end. After a failure nothing is run.
  template <class Action>
  bool run(Action action) noexcept {
    try {
      if (!pending_) action();
    } catch (...) {
      pending_ = std::current_exception();
    }
    return !pending_;
  }
  void rethrow() const {
    if (pending_) std::rethrow_exception(pending_);
  }

 private:
  std::exception_ptr pending_;
};

}  // namespace rekon
