// The calls that a differential-equation block becomes.
//
// "-de_solve" integrates with the differential-equation pack and keeps a table of states.
// "-de_interp" makes a function of it. Between two rows that function integrates on from the
// earlier one, so every value is as accurate as the table, however coarse that is.
#include <algorithm>
#include <cmath>
#include <ranges>

#include "platform/com/activation.h"
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/solve_values.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/replacer.h"

namespace rekon {
namespace {

constexpr int kFewestSteps = 1000;
constexpr double kCoarsestAccuracy = 1e-10;  // Of one step. The errors of the steps add up.

const sUfxFuncInfo* find_integrator() {
  const sUfxFuncInfo* found = nullptr;
  if (const auto manager = create_instance<IFunctionManager>(kFunctionManagerProgID)) {
    manager->LoadAllFunctions();
    manager->LookupN("Rkadapt", &found);
  }
  if (found == nullptr) throw "the differential-equation pack is not installed";
  return found;
}

// The function that a lambda form stands for.
sAnyval* compile_function(UfxCallContext* context, const char* text) {
  sAnyval* compiled = nullptr;
  evaluator(context).Compile(nullptr, parseAnyval(context->gc, text), &compiled);
  return value_part(call_function(context, unless_error(compiled), nullptr));
}

bool has_stalled(sAnyval* outcome) {
  const auto* error = as<sError>(outcome);
  return error != nullptr && error->text() == "step size too small";
}

double real_at(const sMatrix* matrix, int i, int j) { return matrix_cell(matrix, i, j).number.rp; }

// A solution in plain numbers. It travels as a list of its fields.
struct Course {
  sAnyval* system;
  sAnyval* accuracy;
  double end;
  sMatrix* table;  // Each row is a point and the state there. The end itself has no row.

  static Course from(sAnyval* list) {
    auto* table = as<sMatrix>(list_element(list, 3));
    if (table == nullptr || table->rows() < 1 || table->columns() < 2) throw "must be array";
    return {list_element(list, 0), list_element(list, 1), real_of(list_element(list, 2)), table};
  }
  sAnyval* to_list(IovAllocator* gc) const {
    return aList::mk(gc, make_chain(gc, {system, accuracy, make_number(gc, end), table}));
  }

  sAnyval* run(UfxCallContext* context, sAnyval* derivatives, sMatrix* state, double from,
               double to, int steps) const {
    static const sUfxFuncInfo* const integrator = find_integrator();
    const auto number = [&](double x) { return make_number(context->gc, x); };
    return integrator->Execute.call(context, static_cast<sAnyval*>(state), number(from), number(to),
                                    number(steps), derivatives, accuracy);
  }

  sMatrix* integrate(UfxCallContext* context, sMatrix* state, double from, double to,
                     int steps) const {
    sAnyval* outcome = run(context, system, state, from, to, steps);
    sMatrix* rescued = has_stalled(outcome) ? run_offset(context, state, from, to, steps) : nullptr;
    return rescued != nullptr ? rescued : as<sMatrix>(unless_error(outcome));
  }

  // The integrator's accuracy is relative, so it stalls where a load is switched on while the state
  // is zero. Measuring the state from another origin gives it an absolute accuracy too. The least
  // offset that works is taken, and only if the solution is of its size, which shows up a pole.
  sMatrix* run_offset(UfxCallContext* context, sMatrix* state, double from, double to,
                      int steps) const {
    constexpr double kLeastOffset = 1e-28, kGreatestOffset = 1e28, kGrowth = 100;
    IovAllocator* gc = context->gc;
    sAnyval* maker = compile_function(
        context, "(-lambda (system offsets) (-lambda (t z) (system t (-sub z offsets))))");
    const int order = state->rows();
    for (double offset = kLeastOffset; offset < kGreatestOffset; offset *= kGrowth) {
      sMatrix *offsets = make_matrix(gc, order, 1), *shifted = make_matrix(gc, order, 1);
      for (int k = 0; k < order; ++k) {
        const double own = require_finite(offset * std::pow(std::abs(to - from), order - 1 - k));
        matrix_store_real(gc, offsets, k, 0, own);
        matrix_store_real(gc, shifted, k, 0, real_at(state, k, 0) + own);
      }
      sAnyval* derivatives = value_part(call_function(context, maker, {system, offsets}));
      sAnyval* outcome = run(context, derivatives, shifted, from, to, steps);
      if (has_stalled(outcome)) continue;
      sMatrix* rows = as<sMatrix>(unless_error(outcome));
      bool in_proportion = false;
      for (int i = 0; i < rows->rows(); ++i) {
        for (int k = 0; k < order; ++k) {
          const double y = real_at(rows, i, k + 1) - real_at(offsets, k, 0);
          matrix_store_real(gc, rows, i, k + 1, y);
          in_proportion |= kGrowth * std::abs(y) >= real_at(offsets, k, 0);
        }
      }
      return in_proportion ? rows : nullptr;
    }
    return nullptr;
  }

  sAnyval* value_at(UfxCallContext* context, double t) const {
    const auto point = [&](int row) { return real_at(table, row, 0); };
    const double start = point(0);
    if (t < std::min(start, end) || t > std::max(start, end)) throw "outside the solved interval";
    const auto later_rows = std::views::iota(1, table->rows());
    const auto is_reached = [&](int row) {
      return start < end ? point(row) <= t : point(row) >= t;
    };
    const auto row =
        static_cast<int>(std::ranges::partition_point(later_rows, is_reached) - later_rows.begin());
    if (point(row) == t) return matrix_value(context->gc, table, row, 1);

    sMatrix* state = make_matrix(context->gc, table->columns() - 1, 1);
    for (int i = 0; i < state->rows(); ++i) {
      matrix_store_cell(context->gc, state, i, 0, matrix_cell(table, row, i + 1));
    }
    return matrix_value(context->gc, integrate(context, state, point(row), t, 1), 1, 1);
  }
};

struct InitialState {
  double point;
  sMatrix* state;  // Row k is derivative k.
  sUnit* point_unit;
  sUnit* function_unit;
};

// Each condition is the list (order, point, value).
InitialState read_conditions(IovAllocator* gc, sAnyval* conditions, sUnit* end_unit) {
  const int order = list_length(list_cells(conditions));
  if (order == 0) throw "ODETooFewInit";
  InitialState initial{real_of(list_element(list_element(conditions, 0), 1)),
                       make_matrix(gc, order, 1), end_unit, sIndeterminateUnitZero};
  std::vector<bool> given(order);
  for (sAnyval* condition : elements(list_cells(conditions))) {
    const int k = integer_of(list_element(condition, 0));
    sAnyval *point = list_element(condition, 1), *value = list_element(condition, 2);
    if (k < 0 || k >= order || given[k] || real_of(point) != initial.point) {
      throw "ODEInconsistentInitCond";
    }
    given[k] = true;
    matrix_store_real(gc, initial.state, k, 0, real_of(value));
    initial.point_unit = fit_units(initial.point_unit, summand_unit(point));
  }
  initial.point_unit = definite(initial.point_unit);
  for (sAnyval* condition : elements(list_cells(conditions))) {
    sUnit* unit = summand_unit(list_element(condition, 2));
    if (unit_is_of_zero(unit)) continue;
    sUnit* per = unit_power(gc, initial.point_unit, integer_of(list_element(condition, 0)));
    initial.function_unit = fit_units(initial.function_unit, unit_multiply(gc, unit, per));
  }
  initial.function_unit = definite(initial.function_unit);
  return initial;
}

// The integrator calls the system without units, so they are checked once beforehand. A vector
// has one unit, so the system takes all of the state in that of its highest derivative.
void check_units(UfxCallContext* context, sAnyval* system, const InitialState& initial) {
  IovAllocator* gc = context->gc;
  sUnit* state_unit = unit_divide(gc, initial.function_unit,
                                  unit_power(gc, initial.point_unit, initial.state->rows() - 1));
  sAnyval* slope = call_function(context, system,
                                 {with_unit(gc, make_number(gc, initial.point), initial.point_unit),
                                  with_unit(gc, initial.state, state_unit)});
  fit_units(unit_part(slope), unit_divide(gc, state_unit, initial.point_unit));
}

// `steps` is 0 when the user gives none. Answers the list (course, unit of the variable, unit of
// the function), with each unit as a quantity of size 1.
sAnyval* de_solve(UfxCallContext* context, sAnyval* conditions, sAnyval* end, sAnyval* steps,
                  sAnyval* system, sAnyval* tol) {
  IovAllocator* gc = context->gc;
  if (integer_of(steps) < 0) throw "must be positive";
  const InitialState initial = read_conditions(gc, conditions, summand_unit(end));
  Course course{value_part(system),
                make_number(gc, std::min(real_of(dimensionless(tol)), kCoarsestAccuracy)),
                real_of(end), nullptr};
  check_units(context, course.system, initial);

  // The points of a table are sums of steps. The last could lie just beyond the end, where the
  // equation need not hold, so the last step is taken by itself.
  const int count = std::max(integer_of(steps), kFewestSteps);
  const double last_row = require_finite(course.end - (course.end - initial.point) / count);
  course.table = course.integrate(context, initial.state, initial.point, last_row, count - 1);
  course.value_at(context, course.end);
  return aList::mk(
      gc, make_chain(gc, {course.to_list(gc), with_unit(gc, sComplexOne, initial.point_unit),
                          with_unit(gc, sComplexOne, initial.function_unit)}));
}

sAnyval* evaluate(UfxCallContext* context, sAnyval* course, sAnyval* t) {
  fit_units(unit_part(t), sUnitZero);
  return Course::from(course).value_at(context, real_of(t));
}

// The units are left to compiled code, which knows when its caller has switched them off.
sAnyval* de_interp(UfxCallContext* context, sAnyval* solution, sAnyval* /*reserved*/) {
  constexpr char kMaker[] = R"(
      (-lambda (evaluate course t_unit y_unit)
        (-lambda (t) (-mult (evaluate course (-div t t_unit)) y_unit))))";
  // Handed over as a value, so it needs no name that a sheet could call.
  static const sUfxFuncInfo descriptor = [] {
    const UfxRow row[] = {{"ODESolve", guarded<evaluate>, kFunctionIgnoresVectorize}};
    sUfxFuncInfo described[1];
    describe_rows(described, {row});
    return described[0];
  }();
  return call_function(context, compile_function(context, kMaker),
                       {aFunction::mk(context->gc, &descriptor), list_element(solution, 0),
                        list_element(solution, 1), list_element(solution, 2)});
}

}  // namespace

Rows ode_rows() {
  static const UfxRow rows[] = {
      {"-de_solve", guarded<de_solve>, kFunctionIgnoresVectorize, "typed_uvcall"},
      {"-de_interp", guarded<de_interp>, kFunctionIgnoresVectorize, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
