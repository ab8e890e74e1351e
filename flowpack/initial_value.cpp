// The solvers of initial-value problems. Their arguments are y, x1, x2, npoints or acc, D, then J
// for the stiff ones, and last either kmax and s or the hidden TOL.
#include "flowpack/bridges.h"
#include "flowpack/checks.h"
#include "flowpack/conversion.h"
#include "flowpack/numerics/driver.h"
#include "flowpack/numerics/midpoint.h"
#include "flowpack/numerics/rosenbrock.h"
#include "flowpack/numerics/runge_kutta.h"
#include "flowpack/solver.h"
#include "platform/values/cells.h"

namespace rekon {
namespace {

// Position 4 has two names because it is a count for the solvers that report at intervals and an
// accuracy for those that save points. The arguments behind the functions stand one place later
// when there is a J, so they have no names here and are found from call.last().
enum Position { kY = 1, kX1, kX2, kNpoints, kAcc = kNpoints, kD, kJ };

enum class Method { kCashKarp, kBulirschStoer, kSemiImplicit, kRosenbrock };

// The arguments that all of them share.
struct Problem {
  // Takes the first column of y as the starting values, one for each equation, and fails the call
  // if a cell of it is boxed. A plain number makes a system of one equation.
  explicit Problem(const SolverCall& call)
      : call(call),
        y(vector_from_value(call, kY)),
        x1(call.number(kX1)),
        x2(call.number(kX2)),
        d(call, kD) {}

  // Checks D at `probes` places first, as all methods but Cash-Karp do.
  Integrator prepare(Method method, double eps, int probes) {
    const Derivatives derivs = d.derivatives();
    if (method == Method::kCashKarp) return cash_karp_integrator(derivs, eps);
    d.probe_derivs(y, x1, x2, probes);
    if (method == Method::kBulirschStoer) {
      return {derivs, bulirsch_stoer_stepper(derivs, eps), relative_scale, eps};
    }
    // The function object is bound by value, so the Jacobian still has it after this method
    // returns. Only the stiff methods get this far; for the others, position 6 does not hold a J.
    const Jacobian jacobian = std::bind_front(&UserFunction::eval_jacobian, UserFunction(call, kJ));
    // The stepper evaluates D through this one, while the driver's own evaluation at the start of
    // each step goes through derivs.
    const Derivatives stages = d.blamed_derivatives();
    const Stepper stepper =
        method == Method::kRosenbrock
            ? std::bind_front(rosenbrock_step, stages, jacobian)
            : semi_implicit_extrapolation_stepper(stages, jacobian, eps, y.size());
    return {derivs, stepper, stiff_scale, eps};
  }

  // A result has the abscissae in its first column, and the solution in the others.
  sMatrix* make_result(std::int64_t rows) const {
    // Two equations give three columns. The row count has 64 bits, so that the callers can add 1
    // to the largest int without overflow.
    return make_matrix(call.context->gc, rows, std::ssize(y) + 1);
  }

  const SolverCall& call;
  const Vector y;
  const double x1, x2;
  UserFunction d;
};

// The caller keeps `result` alive.
PointSink row_writer(sMatrix* result) {
  // The row counter lives in the closure and starts at 0, so a writer serves a single run. The
  // matrix needs a row for every point of that run, hence the extra one for x1 in the callers.
  return [result, row = 0](double x, VectorIn y) mutable { point_to_value(x, y, result, row++); };
}

sAnyval* solve_rkfixed(const SolverCall& call) {
  Problem problem(call);
  const int steps = call.integer(kNpoints);
  sMatrix* result = problem.make_result(std::int64_t{steps} + 1);
  problem.d.probe_derivs(problem.y, problem.x1, problem.x2, steps);
  try {
    rk4_fixed_steps(problem.d.blamed_derivatives(), problem.y, problem.x1, problem.x2, steps,
                    row_writer(result));
  } catch (const char* text) {
    // A numerical method that cannot go on throws a plain text, which becomes a complaint about D
    // here. Anything thrown as another type passes through.
    call.fail(text, kD);
  }
  return result;
}

// Writes straight into the result, whose size is known beforehand: 10 intervals give 11 rows. The
// accuracy is TOL, the last argument, at position 6 or, behind a J, at 7.
template <Method method>
sAnyval* solve_at_intervals(const SolverCall& call) {
  Problem problem(call);
  const int intervals = call.integer(kNpoints);
  sMatrix* result = problem.make_result(std::int64_t{intervals} + 1);
  integrate_intervals(problem.prepare(method, call.number(call.last()), intervals), problem.y,
                      problem.x1, problem.x2, intervals, row_writer(result));
  return result;
}

// How many points are kept is known only after the run, so they are collected first and the matrix
// is then made to measure. The last two arguments are the largest number of points and the least
// spacing between them. There is no count of intervals to go by, so D is probed at a fixed number
// of places.
template <Method method>
sAnyval* solve_saving_points(const SolverCall& call) {
  constexpr int kProbes = 100;
  Problem problem(call);
  const int capacity = call.integer(call.last() - 1);
  std::vector<std::pair<double, Vector>> saved;
  integrate_saving(problem.prepare(method, call.number(kAcc), kProbes), problem.y, problem.x1,
                   problem.x2, capacity, call.number(call.last()), [&](double x, VectorIn y) {
                     // Tests the size that the result would have with this point, before the point
                     // is stored.
                     require_room(saved.size() + 1, y.size() + 1);
                     // The span looks into the driver's working state, which does not outlast the
                     // run, so the numbers have to be copied.
                     saved.emplace_back(x, Vector(y.begin(), y.end()));
                   });
  sMatrix* result = problem.make_result(std::ssize(saved));
  for (int row = 0; const auto& [x, y] : saved) point_to_value(x, y, result, row++);
  return result;
}

using namespace must_be;

// In the third field of a check this stands for no argument. A position there, such as kD beside
// at_most_equations, is not the argument that is tested.
constexpr int kNone = SolverCall::kNoArgument;
constexpr double kFinestAccuracy = 1e-16;

// The row count is 0 for a value that is neither number nor matrix, and for a matrix without rows
// or columns, so one test refuses them all. A matrix of several columns passes, and rkfixed then
// integrates from the first.
const char* numeric(const SolverCall& call, int position) {
  return unless(row_count(call[position]) > 0, "UfxMustBeScalarOrVector");
}

const char* scalar_or_vector(const SolverCall& call, int position) {
  const sMatrix* matrix = call.matrix(position);
  return matrix != nullptr && matrix->columns() > 1 ? "UfxMustBeScalarOrVector"
                                                    : numeric(call, position);
}

// Takes an sFunction as well as an sLambda; for anything else the complaint is the one of lambda.
const char* any_function(const SolverCall& call, int position) {
  return is<sFunction>(call[position]) ? nullptr : lambda(call, position);
}

const char* tolerance_kind(const SolverCall& call, int position) {
  return unless(is<sComplex>(call[position]), "illegal TOL");
}

const char* tolerance(const SolverCall& call, int position) {
  return unless(!has_imaginary_part(call[position]) && call.number(position) >= kFinestAccuracy,
                "illegal TOL");
}

// Matters for the text, since attainable follows it in the lists: an acc of -1 is told to be
// positive, while 0 passes here and is refused there.
const char* not_negative(const SolverCall& call, int position) {
  return unless(call.number(position) >= 0, "must be positive");
}

const char* attainable(const SolverCall& call, int position) {
  return unless(call.number(position) >= kFinestAccuracy, "must be >= 10.0^-16");
}

// A count that has passed as an integer is that integer, even when it was computed a little short.
const char* point_count(const SolverCall& call, int position) {
  const double count = std::round(call.number(position));
  if (count > 10000) return "must be <= 10000";
  // Two is the least because integrate_saving holds one place for x2 and needs another for x1.
  return unless(count >= 2, "must be >= 2");
}

const char* not_huge(const SolverCall& call, int position) {
  return unless(call.number(position) < 1e307, "overflow");
}

// Stricter than apart_from_previous: with x1 = 0, an x2 of 1e-307 is different but still refused.
const char* not_next_to_previous(const SolverCall& call, int position) {
  return unless(std::abs(call.number(position) - call.number(position - 1)) >= 1.2e-306,
                "overflow");
}

// The one message serves both limits.
template <std::size_t kLimit>
const char* at_most_equations(const SolverCall& call, int position) {
  return unless(row_count(call[position]) <= kLimit, "cannot solve more than 8 equations");
}

}  // namespace

// clang-format off
const Solver rkfixed_solver{
    {{numeric, {1}}, {number, {2, 3, 4}}, {lambda, {5}},
     {real, {1, 2, 3}}, {apart_from_previous, {3}}, {integer, {4}}, {at_least_one, {4}}},
    solve_rkfixed};

// The tests of kind stand ahead of those of value, which read the arguments as numbers.
const Solver Rkadapt_solver{
    {{scalar_or_vector, {1}}, {number, {2, 3, 4}}, {lambda, {5}}, {tolerance_kind, {6}, kNone},
     {real, {1, 2, 3}}, {integer, {4}}, {not_huge, {3}, kNone}, {apart_from_previous, {3}},
     {tolerance, {6}, kNone}, {at_least_one, {4}}},
    solve_at_intervals<Method::kCashKarp>};

// D may be an sFunction here. The number of equations is read from y, at position 1, but the
// complaint is laid on D.
const Solver Bulstoer_solver{
    {{scalar_or_vector, {1}}, {.test = number, .positions = {2, 3, 4}, .patches = true},
     {any_function, {5}}, {tolerance_kind, {6}, kNone},
     {real, {1, 2, 3}}, {not_huge, {2, 3}, kNone}, {apart_from_previous, {3}},
     {real, {4}}, {integer, {4}}, {at_least_one, {4}}, {tolerance, {6}, kNone},
     {at_most_equations<8>, {1}, kD}},
    solve_at_intervals<Method::kBulirschStoer>};

// J takes position 6 and moves TOL to 7. The limit is 7 equations, against 8 for Bulstoer.
const Solver Stiffb_solver{
    {{scalar_or_vector, {1}}, {number, {2, 3, 4}}, {lambda, {5, 6}}, {tolerance_kind, {7}, kNone},
     {real, {1, 2, 3}}, {apart_from_previous, {3}}, {integer, {4}}, {at_least_one, {4}},
     {tolerance, {7}, kNone}, {at_most_equations<7>, {1}, kD}},
    solve_at_intervals<Method::kSemiImplicit>};

const Solver Stiffr_solver{
    {{scalar_or_vector, {1}}, {number, {2, 3, 4}}, {lambda, {5, 6}}, {tolerance_kind, {7}, kNone},
     {real, {1, 2, 3}}, {apart_from_previous, {3}}, {integer, {4}}, {at_least_one, {4}},
     {tolerance, {7}, kNone}},
    solve_at_intervals<Method::kRosenbrock>};

const Solver rkadapt_solver{
    {{scalar_or_vector, {1}}, {number, {2, 3, 4}}, {lambda, {5}}, {number, {6, 7}},
     {real, {1, 2, 3, 7}}, {apart_from_previous, {3}}, {not_negative, {4}}, {attainable, {4}},
     {integer, {6}}, {point_count, {6}}},
    solve_saving_points<Method::kCashKarp>};

// The test whole sets no range for kmax, so point_count has to follow it and hold the count
// between 2 and 10000.
const Solver bulstoer_solver{
    {{scalar_or_vector, {1}}, {number, {2, 3, 4}}, {any_function, {5}}, {number, {6, 7}},
     {real, {1, 2, 3}}, {apart_from_previous, {3}}, {real, {7, 4}}, {attainable, {4}},
     {whole, {6}}, {point_count, {6}}, {at_most_equations<8>, {1}, kD}},
    solve_saving_points<Method::kBulirschStoer>};

const Solver stiffb_solver{
    {{scalar_or_vector, {1}}, {number, {2, 3, 4}}, {lambda, {5, 6}}, {number, {7, 8}},
     {real, {1, 2, 3, 8}}, {apart_from_previous, {3}}, {not_negative, {4}}, {attainable, {4}},
     {integer, {7}}, {point_count, {7}}, {at_most_equations<7>, {1}, kD}},
    solve_saving_points<Method::kSemiImplicit>};

const Solver stiffr_solver{
    {{.test = scalar_or_vector, .positions = {1}, .patches = true},
     {.test = number, .positions = {2, 3, 4}, .patches = true}, {lambda, {5, 6}},
     {.test = number, .positions = {7, 8}, .patches = true},
     {real, {1, 2, 3}}, {apart_from_previous, {3}}, {not_negative, {4}}, {attainable, {4}},
     {integer, {7}}, {point_count, {7}}, {real, {8}}, {not_next_to_previous, {3}, kNone}},
    solve_saving_points<Method::kRosenbrock>};
// clang-format on

}  // namespace rekon
