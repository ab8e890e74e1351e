#include "flowpack/bridges.h"

#include "flowpack/conversion.h"
#include "platform/values/cells.h"
#include "platform/values/shared.h"

namespace rekon {
namespace {

// The interpreter polls the host as it runs, but a built-in function does not.
constexpr unsigned kCallsPerPoll = 1024;

bool is_numeric(const sAnyval* value) { return is<sComplex>(value) || is<sMatrix>(value); }

}  // namespace

sAnyval* UserFunction::apply(double x, sAnyval* y) {
  const auto [gc, evaluator] = *call_.context;
  if (evaluator == nullptr) call_.fail("illegal context");
  if (++calls_ % kCallsPerPoll == 0) call_.poll();
  // The stages of a step often share their abscissa, and nobody changes a number.
  if (!abscissa_ || abscissa_->data.rp != x) abscissa_ = make_number(gc, in_range(x));
  sCons second{y, nullptr};
  sCons first{abscissa_.get(), &second};
  // The evaluator goes by the kind of the record, and so takes a built-in function here too.
  auto* function = reinterpret_cast<sLambda*>(function_.get());
  sAnyval* result = nullptr;
  if (evaluator->EvalLambda(function, &first, &result) == S_FALSE) call_.interrupt();
  return result;
}

sAnyval* UserFunction::eval_lambda2(double x, VectorIn y) {
  return apply(x, column_to_value(call_.context->gc, y));
}

sAnyval* UserFunction::unless_error(sAnyval* result, int blamed) const {
  auto* error = as<sError>(result);
  if (error == nullptr) return result;
  if (blamed != SolverCall::kNoArgument && error != sError_OutOfMemory) {
    // A copy, since the function may hand out the same one again.
    error = gc_new<sError>(call_.context->gc, *error);
    error->param_no = blamed;
  }
  throw SolverError{error};
}

void UserFunction::read_real_column(const sAnyval* result, VectorOut to, int blamed) const {
  if (read_plain_column(result, to)) return;
  if (has_imaginary_part(result)) call_.fail(kMustBeReal, blamed);
  if (row_count(result) != to.size()) call_.fail(kSizeMismatch, blamed);
  if (!read_column(result, 0, to)) call_.fail(kNested, blamed);
}

void UserFunction::read_derivs(sAnyval* result, VectorOut dydx, int blamed) const {
  unless_error(result, blamed);
  if (!is_numeric(result)) call_.fail("argument function error", blamed);
  read_real_column(result, dydx, blamed);
}

void UserFunction::eval_derivs(double x, VectorIn y, VectorOut dydx, int blamed) {
  read_derivs(eval_lambda2(x, y), dydx, blamed);
}

Linearization UserFunction::eval_jacobian(double x, VectorIn y) {
  constexpr int kDerivativesPosition = 5;
  const sAnyval* result = unless_error(eval_lambda2(x, y), SolverCall::kNoArgument);
  if (is<sComplex>(result)) call_.fail("array size missmatch", kDerivativesPosition);
  const auto* matrix = as<sMatrix>(result);
  if (matrix == nullptr) call_.fail("argument function error", position_);
  const int n = static_cast<int>(y.size());
  if (matrix->rows() != n || matrix->columns() != n + 1) call_.fail(kSizeMismatch);
  if (has_imaginary_part(matrix)) call_.fail(kMustBeReal);

  Linearization linear{Vector(n), Grid(n, n), [this] { call_.poll(); }};
  for (int j = 0; j <= n; ++j) {
    if (!read_column(matrix, j, j == 0 ? linear.dfdx : linear.dfdy.column(j - 1))) {
      call_.fail(kNested);
    }
  }
  return linear;
}

void UserFunction::eval_load(double x, VectorIn v, VectorOut y, int blamed) {
  const sAnyval* result = unless_error(eval_lambda2(x, v), SolverCall::kNoArgument);
  if (!is_numeric(result)) call_.fail("Fail to calculate initial conditions");
  if (is<sMatrix>(result) && has_imaginary_part(result)) call_.fail(kMustBeReal, blamed);
  read_real_column(result, y, SolverCall::kNoArgument);
}

void UserFunction::eval_score(double x, VectorIn y, VectorOut discrepancy) {
  const sAnyval* result = eval_lambda2(x, y);
  if (!is_numeric(result)) {
    call_.fail("Fail to calculate the discripancy vector of the ending boundary condition");
  }
  read_real_column(result, discrepancy, SolverCall::kNoArgument);
}

void UserFunction::probe_derivs(VectorIn y, double x1, double x2, int count) {
  const double h = (x2 - x1) / count;
  Vector dydx(y.size());
  sAnyval* column = column_to_value(call_.context->gc, y);  // The evaluator marks it shared.
  double x = x1;
  for (int i = 0; i < count; ++i, x += h) read_derivs(apply(x, column), dydx, position_);
}

Derivatives UserFunction::derivatives() {
  return [this](double x, VectorIn y, VectorOut dydx) { eval_derivs(x, y, dydx); };
}

Derivatives UserFunction::blamed_derivatives() {
  return [this](double x, VectorIn y, VectorOut dydx) { eval_derivs(x, y, dydx, position_); };
}

}  // namespace rekon
