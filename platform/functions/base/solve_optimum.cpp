// Constrained minima, by NLopt's sequential quadratic programming.
#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>

#include "platform/functions/base/solve_system.h"

namespace rekon {
namespace {

constexpr int kMaxEvaluations = 1000;  // In one run, without those for slopes.
constexpr int kMaxRuns = 60;
constexpr int kIdleRuns = 4;        // One of each kind that `minimize` makes.
constexpr double kNotable = 1e-10;  // The least share of the objective that counts as a gain.

double dot(const Reals& a, const Reals& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// Extends an orthonormal basis by `row`, unless it spans that already.
bool extends(std::vector<Reals>& basis, Reals row, double weight) {
  constexpr double kDependent = 1e-7;
  for (double& component : row) component /= weight;
  for (const Reals& axis : basis) row = moved(row, axis, -dot(row, axis));
  const double rest = std::sqrt(dot(row, row));
  if (rest < kDependent) return false;
  basis.push_back(moved(Reals(row.size()), row, 1 / rest));
  return true;
}

// One run. The library sees the unknowns as steps from the start, and every row, in scales.
class QuadraticSearch {
 public:
  // `rows` gives the residuals and, after them, the objective.
  QuadraticSearch(const VectorFunction& rows, const Reals& start, const Reals& values, Reals scales)
      : rows_(rows),
        start_(start),
        scales_(std::move(scales)),
        at_start_(rows, start, values, scales_),
        search_(nlopt_create(NLOPT_LD_SLSQP, start.size()), nlopt_destroy) {
    if (search_ == nullptr) throw std::bad_alloc();
  }

  Reals run(const std::vector<bool>& is_inequality) {
    constexpr double kSlack = 1e-10, kNegligibleStep = 1e-13;
    std::vector<Row> handles;
    for (std::size_t i = 0; i <= is_inequality.size(); ++i) handles.push_back({this, i});
    nlopt_set_min_objective(search_.get(), call_back, &handles.back());
    // An equation that follows from the others would make the method's linear systems singular.
    std::vector<Reals> basis;
    for (std::size_t i = 0; i < is_inequality.size(); ++i) {
      if (is_inequality[i]) {
        nlopt_add_inequality_constraint(search_.get(), call_back, &handles[i], kSlack);
      } else if (extends(basis, at_start_.slopes[i], at_start_.weight(i))) {
        nlopt_add_equality_constraint(search_.get(), call_back, &handles[i], kSlack);
      }
    }
    nlopt_set_xtol_abs1(search_.get(), kNegligibleStep);
    nlopt_set_maxeval(search_.get(), kMaxEvaluations);

    // However the run ends, it leaves its best point, which the caller judges.
    Reals steps(start_.size());
    double least;
    const nlopt_result result = nlopt_optimize(search_.get(), steps.data(), &least);
    bridge_.rethrow();
    if (result == NLOPT_OUT_OF_MEMORY) throw std::bad_alloc();
    return point(steps.data());
  }

 private:
  struct Row {
    QuadraticSearch* search;
    std::size_t index;
  };

  static constexpr double kRepellent = 1e100;  // Makes the method step back.

  static double call_back(unsigned /*n*/, const double* steps, double* slopes, void* handle) {
    const auto [search, row] = *static_cast<Row*>(handle);
    double value = kRepellent;
    if (!search->bridge_.run([&] { value = search->evaluate(row, steps, slopes); })) {
      nlopt_force_stop(search->search_.get());
    }
    return value;
  }

  Reals point(const double* steps) const {
    Reals x = start_;
    for (std::size_t j = 0; j < x.size(); ++j) x[j] += steps[j] * scales_[j];
    return x;
  }

  // The library asks for the rows of a point one by one, so the latest point is remembered.
  double evaluate(std::size_t row, const double* steps, double* slopes) {
    if (Reals x = point(steps); x != x_) {
      x_ = std::move(x);
      values_ = rows_(x_);
      model_.reset();
    }
    const auto scaled = [weight = at_start_.weight(row)](double value) {
      return std::clamp(value / weight, -kRepellent, kRepellent);
    };
    if (slopes != nullptr) {
      if (values_ && !model_) model_.emplace(rows_, x_, *values_, scales_);
      for (std::size_t j = 0; j < x_.size(); ++j) {
        slopes[j] = model_ ? scaled(model_->slopes[row][j]) : 0;
      }
    }
    return values_ ? scaled((*values_)[row]) : kRepellent;
  }

  const VectorFunction& rows_;
  Reals start_;
  Reals scales_;
  LinearModel at_start_;
  std::unique_ptr<nlopt_opt_s, void (*)(nlopt_opt)> search_;
  ExceptionBridge bridge_;
  Reals x_;
  std::optional<Reals> values_;
  std::optional<LinearModel> model_;
};

// A search also comes to rest when it falls into a pole, or to the end of the range of numbers.
// There the objective has grown out of all proportion, and the least move changes it entirely.
bool has_run_away(const VectorFunction& objective, const Reals& x, double value,
                  double initial_size) {
  constexpr double kEndOfRange = 1e290, kOutOfProportion = 1e3, kLeastMove = 1e-4;
  const auto at_end = [](double number) { return std::abs(number) > kEndOfRange; };
  if (at_end(value) || std::ranges::any_of(x, at_end)) return true;
  if (std::abs(value) < kOutOfProportion * initial_size) return false;
  const std::optional<Reals> beside = objective(moved(x, x, kLeastMove));
  return beside && std::abs(beside->front() - value) > 0.5 * std::abs(value);
}

// And it tires on a slope that flattens out for ever, far from the start, as that of 1 / x does.
bool is_on_asymptote(const VectorFunction& objective, const Constraints& constraints,
                     const Reals& x, double value, const Reals& start_scales) {
  constexpr double kFar = 10, kFurther = 0.01;
  Reals further = x;
  for (std::size_t j = 0; j < x.size(); ++j) {
    if (std::abs(x[j]) > kFar * start_scales[j]) further[j] += kFurther * x[j];
  }
  if (further == x || constraints.violation_norm(further) > constraints.violation_norm(x)) {
    return false;
  }
  const std::optional<Reals> there = objective(further);
  return there &&
         (value - there->front() > kNotable * std::abs(value) || has_faded(objective, 0, x, value));
}

}  // namespace

std::optional<Reals> minimize(const VectorFunction& objective, const Constraints& constraints,
                              const Reals& start) {
  constexpr double kNudge = 0.01;
  const VectorFunction rows = [&](const Reals& x) -> std::optional<Reals> {
    std::optional<Reals> values = constraints.residuals(x), value = objective(x);
    if (!values || !value) return std::nullopt;
    values->push_back(value->front());
    return values;
  };
  const auto height = [&](const std::optional<Reals>& x) {
    return x ? objective(*x).value_or(Reals{HUGE_VAL}).front() : HUGE_VAL;
  };
  Reals best = start;
  double least = height(best);
  const Reals start_scales = scales_at(start, start, Scale::kOwnSize);
  const double initial_size =
      std::isinf(least)
          ? 0
          : std::abs(least) + LinearModel(objective, start, {least}, start_scales).weight(0);

  // No run is taken at its word. A minimum is a point that further runs cannot improve: two from
  // the point itself, scaled in both ways, and two from opposite sides of it.
  Nudges nudges;
  Reals nudge;
  for (int run = 0, idle = 0; idle < kIdleRuns; ++run) {
    if (run == kMaxRuns) return std::nullopt;
    ++idle;
    const int kind = run % kIdleRuns;
    const Reals scales = scales_at(best, start, kind == 1 ? Scale::kOwnSize : Scale::kAtLeastGuess);
    if (kind == 2) nudge = nudges.next(scales, kNudge);
    const Reals from = kind < 2 ? best : moved(best, nudge, kind == 2 ? 1 : -1);
    const std::optional<Reals> values = rows(from);
    if (!values) continue;
    const Reals reached =
        QuadraticSearch(rows, from, *values, scales).run(constraints.is_inequality);
    const std::optional<Reals> candidate = descend_to_root(constraints, reached, start);
    const double value = height(candidate);
    const bool notable =
        least - value > kNotable * std::max(std::abs(value), kNotable * initial_size);
    if (notable) idle = 0;
    if (notable || (kind < 2 && value < least)) {
      best = *candidate;
      least = value;
    }
  }
  if (has_run_away(objective, best, least, initial_size) ||
      is_on_asymptote(objective, constraints, best, least, start_scales)) {
    return std::nullopt;
  }
  return best;
}

}  // namespace rekon
