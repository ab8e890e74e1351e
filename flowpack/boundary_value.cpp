// The solvers of two-point boundary-value problems, which find missing initial values by shooting.
#include "flowpack/bridges.h"
#include "flowpack/checks.h"
#include "flowpack/conversion.h"
#include "flowpack/numerics/newton.h"
#include "flowpack/numerics/runge_kutta.h"
#include "flowpack/solver.h"
#include "platform/values/cells.h"

namespace rekon {
namespace {

// Shots are differenced to find a Jacobian, so they need nearly every digit.
constexpr double kShotAccuracy = 1e-14;

struct Shooting {
  UserFunction d;
  UserFunction score;
  double first_step;

  // Scores the solution that has the values `y` at `from`, where it arrives at `to`.
  void shoot(Vector y, double from, double to, VectorOut discrepancy) {
    integrate_adaptive(cash_karp_integrator(d.derivatives(), kShotAccuracy), y, from, to,
                       first_step);
    score.eval_score(to, y, discrepancy);
  }
};

void find_free_values(const SolverCall& call, const Residual& residual, Vector& v) {
  require_room(v.size(), v.size());
  if (!newton_solve(residual, v, [&] { call.poll(); })) {
    call.fail("shooting failed : try different initial guess", 1);
  }
}

std::size_t find_equation_count(const SolverCall& call, UserFunction& load, double x1, VectorIn v) {
  const sAnyval* y = load.eval_lambda2(x1, v);
  if (const auto* error = as<sError>(y)) call.fail(error->description->data.val);
  if (!is<sComplex>(y) && !is<sMatrix>(y)) call.fail("nvar finder failed");
  return row_count(y);
}

sAnyval* solve_sbval(const SolverCall& call) {
  enum { kV = 1, kX1, kX2, kD, kLoad, kScore };
  const double x1 = call.number(kX1), x2 = call.number(kX2);
  Shooting shooting{{call, kD}, {call, kScore}, opening_step(x1, x2)};
  UserFunction load(call, kLoad);
  Vector v = vector_from_value(call, kV);
  Vector y(find_equation_count(call, load, x1, v));
  if (y.size() < v.size()) call.fail("too many unknowns", kV);

  const auto shoot_residual = [&](VectorIn guess, VectorOut f) {
    load.eval_load(x1, guess, y);
    shooting.shoot(y, x1, x2, f);
  };
  find_free_values(call, shoot_residual, v);
  return column_to_value(call.context->gc, v);
}

sAnyval* solve_bvalfit(const SolverCall& call) {
  enum { kV1 = 1, kV2, kX1, kX2, kXf, kD, kLoad1, kLoad2, kScore };
  const double x1 = call.number(kX1), x2 = call.number(kX2), xf = call.number(kXf);
  Shooting shooting{{call, kD}, {call, kScore}, opening_step(x1, x2)};
  UserFunction load1(call, kLoad1), load2(call, kLoad2);
  Vector v = vector_from_value(call, kV1);
  const Vector v2 = vector_from_value(call, kV2);
  const std::size_t n1 = v.size(), n2 = v2.size();
  v.insert(v.end(), v2.begin(), v2.end());

  const auto shoot_to_fit_residual = [&](VectorIn guess, VectorOut f) {
    Vector y(n1 + n2), from_x2(n1 + n2);
    load1.eval_load(x1, guess.first(n1), y, kLoad1);
    shooting.shoot(y, x1, xf, f);
    load2.eval_load(x2, guess.last(n2), y, kLoad2);
    shooting.shoot(y, x2, xf, from_x2);
    add_scaled(f, f, -1, from_x2);
  };
  find_free_values(call, shoot_to_fit_residual, v);
  sMatrix* result = make_matrix(call.context->gc, std::max(n1, n2), 2);
  vector_to_value(VectorIn(v).first(n1), result, 0);
  vector_to_value(VectorIn(v).last(n2), result, 1);
  return result;
}

using namespace must_be;

const char* guesses(const SolverCall& call, int position) {
  return unless(is<sMatrix>(call[position]) && row_count(call[position]) > 0, "must be vector");
}

const char* between_previous_two(const SolverCall& call, int position) {
  const auto [low, high] = std::minmax({call.number(position - 2), call.number(position - 1)});
  return unless(low < call.number(position) && call.number(position) < high,
                "fitting point must be between end points");
}

}  // namespace

// clang-format off
const Solver sbval_solver{
    {{guesses, {1}}, {number, {2, 3}}, {lambda, {4, 5, 6}},
     {real, {1, 2, 3}}, {apart_from_previous, {3}}},
    solve_sbval};

const Solver bvalfit_solver{
    {{guesses, {1, 2}}, {number, {3, 4, 5}}, {lambda, {6, 7, 8, 9}},
     {real, {1, 2, 3, 4, 5}}, {apart_from_previous, {4}, 3}, {between_previous_two, {5}}},
    solve_bvalfit};
// clang-format on

}  // namespace rekon
