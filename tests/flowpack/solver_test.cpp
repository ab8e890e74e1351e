/*
 * Evaluates calls written as text against the function pack and plays the engine's part when the
 * pack calls back. A text is read into a form, its arguments are evaluated from the inside out,
 * and the descriptor of the named function runs with the fixture itself as the callback. When a
 * solver evaluates a lambda, EvalLambda finds the C++ function by the lambda's address. A name
 * must therefore be defined before a text uses it.
 */
#include "tests/flowpack/solver_test.h"

#include <stdexcept>

#include "platform/com/activation.h"
#include "platform/values/cells.h"
#include "platform/values/names.h"
#include "tests/fixtures/fixtures.h"

namespace rekon::test {

const sUfxFuncInfo* descriptor(const std::string& name) {
  static const auto manager = create_instance<IFunctionManager>(kFunctionManagerProgID);
  manager->LoadAllFunctions();
  const sUfxFuncInfo* found = nullptr;
  manager->LookupN(name.c_str(), &found);
  return found;
}

sMatrix* matrix(int rows, int columns, const std::function<double(int, int)>& cell) {
  sMatrix* made = make_matrix(gc(), rows, columns);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) matrix_store_real(gc(), made, i, j, cell(i, j));
  }
  return made;
}

sMatrix* column(const std::vector<double>& cells) {
  return matrix(static_cast<int>(cells.size()), 1, [&](int i, int) { return cells[i]; });
}

double at(sAnyval* value, int row, int column) {
  const auto* cells = as<sMatrix>(value);
  // An error value is no matrix either, so its text ends up in the exception.
  if (cells == nullptr || row >= cells->rows() || column >= cells->columns()) {
    throw std::out_of_range("no such cell in " + show(value));
  }
  // Row -1 of 11 becomes 10. A negative row may reach back no further than the first.
  return *matrix_re_at(cells, row < 0 ? cells->rows() + row : row, column);
}

SolverTest::SolverTest() {
  define("decay", [](double, const Numbers& y) { return Numbers{-y[0]}; });
  define_constant("decay_jacobian", "(matrix 1 2 0 -1)");
  define("oscillator", [](double, const Numbers& y) { return Numbers{y[1], -y[0]}; });
}

sAnyval* SolverTest::call(const std::string& text) { return evaluate(read(text)); }

std::string SolverTest::outcome(const std::string& text) {
  sAnyval* value = call(text);
  const auto* error = as<sError>(value);
  return error ? std::string(error->text()) + " @" + std::to_string(error->param_no) : show(value);
}

sAnyval* SolverTest::evaluate(sAnyval* form) {
  if (auto* name = as<sIdentifier>(form)) return names_.at(std::string(name->name()));
  if (!is<sList>(form)) return form;
  const sCons* cells = as<sList>(form)->_list;
  TracedVector<sAnyval*> args;
  for (sAnyval* argument : elements(cells->_tl)) args.push_back(evaluate(argument));

  if (is_named(cells->_hd, "matrix") || is_named(cells->_hd, "zeros")) {
    const auto size = [&](int k) { return static_cast<int>(as<sComplex>(args[k])->data.rp); };
    sMatrix* made = make_matrix(gc(), size(0), size(1));
    // The cells start at args[2]: in (matrix 2 2 1 7 0 7), k = 2 stores 0 at row 1, column 0. With
    // zeros there are no cells and the loop does not run.
    for (int k = 0; k + 2 < std::ssize(args); ++k) {
      matrix_store_value(gc(), made, k / size(1), k % size(1), args[k + 2]);
    }
    return made;
  }
  const sUfxFuncInfo* function = descriptor(std::string(as<sIdentifier>(cells->_hd)->name()));
  if (function == nullptr || function->arity() != std::ssize(args)) {
    throw std::invalid_argument("bad call " + show(form));
  }
  UfxCallContext context{gc(), this};
  return function->Execute.call_fixed(&context, args);
}

void SolverTest::define_raw(const std::string& name,
                            std::function<sAnyval*(sAnyval*, sAnyval*)> function) {
  auto* lambda = gc_record<sLambda>(gc());
  names_[name] = lambda;
  bodies_[lambda] = std::move(function);
}

void SolverTest::define(const std::string& name,
                        std::function<Numbers(double, const Numbers&)> function, bool jacobian) {
  define_raw(name, [=](sAnyval* x, sAnyval* y) {
    const int n = as<sMatrix>(y)->rows();
    Numbers values;
    for (int i = 0; i < n; ++i) values.push_back(at(y, i));
    values = function(as<sComplex>(x)->data.rp, values);
    if (!jacobian) return column(values);
    // A Jacobian has n + 1 columns: for n = 2, cell (1, 0) is values[3]. The checked access throws
    // if the function gave too few cells.
    return matrix(n, n + 1, [&](int i, int j) { return values.at(i * (n + 1) + j); });
  });
}

void SolverTest::define_constant(const std::string& name, const std::string& value) {
  // The text is evaluated again each time a solver asks, so a matrix constant is built anew for
  // each answer.
  define_raw(name, [=, this](sAnyval*, sAnyval*) { return call(value); });
}

HRESULT SolverTest::EvalLambda(sLambda* f, sCons* args, sAnyval** out) {
  ++evaluations;
  const auto body = bodies_.find(f);  // Every built-in function stands for y' = y.
  *out = body != bodies_.end() ? body->second(args->_hd, args->_tl->_hd) : args->_tl->_hd;
  return interrupted ? S_FALSE : S_OK;
}

HRESULT SolverTest::ContinuingAction(int) {
  // The count is compared before it drops, so 2 interrupts at the third poll, and the default of
  // -1 only moves away from zero. The flag stays set, so EvalLambda answers S_FALSE from then on
  // too.
  interrupted |= polls_until_interrupt-- == 0;
  return interrupted ? S_FALSE : S_OK;
}

}  // namespace rekon::test
