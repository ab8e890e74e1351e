// "-Solve", the call that a solve block becomes: its values, units and errors.
#include <algorithm>
#include <cmath>

#include "platform/collector/traceable.h"
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/solve_system.h"
#include "platform/functions/base/solve_values.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/float_guard.h"

namespace rekon {
namespace {

// The searches work on dense matrices with a column for each unknown.
constexpr std::size_t kMaxSlopes = std::size_t{1} << 24;

// Makes the functions of a block into functions of a vector of numbers.
class Block {
 public:
  Block(UfxCallContext* context, const sCons* guesses) : context_(context), guesses_(guesses) {
    for (sAnyval* value : elements(guesses)) append_reals(value, guess_);
  }

  const Reals& guess() const { return guess_; }

  sAnyval* call(sAnyval* function, const Reals& x) const {
    ChainBuilder arguments(context_->gc);
    const double* next = x.data();
    for (sAnyval* model : elements(guesses_)) {
      arguments.append(with_reals(context_->gc, model, next));
    }
    return call_function(context_, function, arguments.cells());
  }

  // A failure at the guess is the user's to see. Anywhere else it only marks a place that the
  // search should keep away from, unless the whole computation has to stop.
  VectorFunction searchable(std::function<Reals(const Reals&)> f) {
    f(guess_);
    return [this, f](const Reals& x) -> std::optional<Reals> {
      if (!std::ranges::all_of(x, [](double c) { return std::isfinite(c); })) return std::nullopt;
      try {
        return f(x);
      } catch (sError* error) {
        if (error == sError_OutOfMemory) throw std::bad_alloc();
        if (error->text() == "interrupted") throw "interrupted";
        if (obstacle_ == nullptr && !is_arithmetic_fault(error)) obstacle_ = error;
      } catch (const char* text) {
        if (std::string_view(text) != "must be real") throw;
      }
      return std::nullopt;
    };
  }

  // An error that stood in the way says more than the bare failure.
  [[noreturn]] void fail(const char* text) const {
    if (obstacle_ != nullptr) throw obstacle_;
    throw text;
  }

 private:
  static bool is_arithmetic_fault(const sError* error) {
    return std::ranges::any_of(std::array{kFaultDivideByZero, kFaultInvalid, kFaultOverflow},
                               [&](auto code) { return error->text() == se_code_name(code); });
  }

  UfxCallContext* context_;
  const sCons* guesses_;
  Reals guess_;
  sError* obstacle_ = nullptr;
};

// The function gives left side minus right side; the kind says how the two should compare.
struct Relation {
  sAnyval* function;
  double sign;  // Turns "at least" into "at most".
  bool is_inequality;
};
using Relations = TracedVector<Relation>;

Relations read_relations(sAnyval* functions, sAnyval* kinds) {
  Relations relations;
  const sCons* kind_cell = list_cells(kinds);
  for (sAnyval* function : elements(list_cells(functions))) {
    const auto* kind = kind_cell ? as<sString>(value_part(kind_cell->_hd)) : nullptr;
    const std::string_view letter = kind ? kind->text() : "";
    if (letter != "E" && letter != "L" && letter != "G") throw "BadSolveBlock";
    relations.push_back({value_part(function), letter == "G" ? -1.0 : 1.0, letter != "E"});
    kind_cell = kind_cell->_tl;
  }
  return relations;
}

Constraints make_constraints(Block& block, const Relations& relations, double tolerance) {
  const auto residual = [&block](const Relation& relation, const Reals& x, Reals& rows) {
    const std::size_t first = rows.size();
    append_reals(block.call(relation.function, x), rows);
    for (std::size_t i = first; i < rows.size(); ++i) rows[i] *= relation.sign;
  };
  Reals rows;
  std::vector<bool> is_inequality;
  for (const Relation& relation : relations) {
    residual(relation, block.guess(), rows);
    is_inequality.resize(rows.size(), relation.is_inequality);
  }
  const std::size_t unknowns = block.guess().size();
  if (unknowns * std::max(unknowns, rows.size()) > kMaxSlopes) throw "too many unknowns";
  const auto residuals = [residual, &relations, count = rows.size()](const Reals& x) {
    Reals all;
    for (const Relation& relation : relations) residual(relation, x, all);
    if (all.size() != count) throw "array size mismatch";
    return all;
  };
  return {block.searchable(residuals), is_inequality, tolerance};
}

// ERR has the unit of the residuals if they agree in it, and is otherwise a plain number.
sUnit* residual_unit(const Block& block, const Relations& relations, const Reals& x) {
  sUnit* unit = sIndeterminateUnitZero;
  for (const Relation& relation : relations) {
    unit = unit_fit(unit, unit_part(block.call(relation.function, x)));
    if (unit == nullptr) return sUnitZero;
  }
  return definite(unit);
}

Reals search(Block& block, const Constraints& constraints, sAnyval* objective, bool maximizes) {
  VectorFunction height;
  if (!is<sString>(objective)) {
    height = block.searchable([&](const Reals& x) {
      return Reals{(maximizes ? -1 : 1) * real_of(block.call(objective, x))};
    });
  }
  std::optional<Reals> x = find_root(constraints, block.guess());
  if (!x) block.fail("no solution found");
  if (height) x = minimize(height, constraints, *x);
  if (!x) block.fail("not converging");
  return *x;
}

// One value as it is, or a column of several, whose unit is common or else in each cell.
sAnyval* gather(IovAllocator* gc, const sCons* values) {
  if (values == nullptr) throw "BadSolveBlock";
  if (values->_tl == nullptr) return values->_hd;
  int count = 0;
  sUnit* common = sIndeterminateUnitZero;
  for (sAnyval* value : elements(values)) {
    if (common != nullptr) common = unit_fit(common, unit_part(value));
    ++count;
  }
  sMatrix* column = make_matrix(gc, count, 1);
  for (int i = 0; sAnyval * value : elements(values)) {
    const bool bare = common != nullptr || unit_is_dimensionless(unit_part(value));
    matrix_store_value(gc, column, i++, 0, bare ? value_part(value) : value);
  }
  return common != nullptr ? with_unit(gc, column, common) : column;
}

// TOL is not used: the searches always go on to the limit of the arithmetic. The other unnamed
// arguments serve symbolic solving.
//   guesses:    a function of nothing that gives the list of the unknowns' present values
//   as_written: a list of one function, from the unknowns to the list of what is asked for
// Answers the column (what is asked for, ERR).
sAnyval* solve(UfxCallContext* context, sAnyval* /*tol*/, sAnyval* ctol, sAnyval*, sAnyval* min_err,
               sAnyval* objective, sAnyval* functions, sAnyval* kinds, sAnyval* /*unknown_count*/,
               sAnyval* guesses, sAnyval* as_written, sAnyval*, sAnyval* maximize, sAnyval*,
               sAnyval*, sAnyval*) {
  const FloatGuard guard;
  IovAllocator* gc = context->gc;
  const double tolerance = real_of(dimensionless(ctol));
  if (tolerance < 0) throw "illegal CTOL";
  Block block(context, list_cells(call_function(context, value_part(guesses), nullptr)));
  if (block.guess().empty()) throw "BadSolveBlock";
  const Relations relations = read_relations(functions, kinds);
  const Constraints constraints = make_constraints(block, relations, tolerance);

  const Reals x = real_of(min_err) != 0
                      ? least_violation(constraints, block.guess())
                      : search(block, constraints, value_part(objective), real_of(maximize) != 0);

  sMatrix* result = make_matrix(gc, 2, 1);
  const sCons* answers = list_cells(block.call(value_part(list_element(as_written, 0)), x));
  matrix_store_value(gc, result, 0, 0, gather(gc, answers));
  sAnyval* err = make_number(gc, require_finite(constraints.violation_norm(x)));
  matrix_store_value(gc, result, 1, 0, with_unit(gc, err, residual_unit(block, relations, x)));
  return result;
}

sAnyval* get_nth(UfxCallContext*, sAnyval* list, sAnyval* index) {
  return list_element(list, integer_of(index));
}

}  // namespace

Rows solve_rows() {
  static const UfxRow rows[] = {
      {"-Solve", guarded<solve>, kFunctionIgnoresVectorize, "typed_uvcall"},
      {"-GetNth", guarded<get_nth>, kFunctionPure | kFunctionIgnoresVectorize, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
