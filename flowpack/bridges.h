// The user's functions, as the numerical methods call them.
#pragma once

#include "flowpack/call.h"
#include "flowpack/numerics/stepping.h"
#include "platform/collector/handles.h"

namespace rekon {

// A function argument f(x, y), which is kept alive as long as this object. Whatever goes wrong in a
// call of it ends the solver's call.
class UserFunction {
 public:
  UserFunction(const SolverCall& call, int position)
      : call_(call), position_(position), function_(call[position]) {}

  // The value of f, which may be an error value. The function may keep its arguments.
  sAnyval* eval_lambda2(double x, VectorIn y);

  // Errors pass as they are, or with `blamed` as the argument at fault.
  void eval_derivs(double x, VectorIn y, VectorOut dydx, int blamed = SolverCall::kNoArgument);
  // The function gives dD/dx in its first column, and dD/dy after it.
  Linearization eval_jacobian(double x, VectorIn y);
  // `blamed` is the argument at fault for a complex matrix.
  void eval_load(double x, VectorIn v, VectorOut y, int blamed = SolverCall::kNoArgument);
  void eval_score(double x, VectorIn y, VectorOut discrepancy);

  // Tries D with the initial values at the start of each of `count` equal intervals, so that a
  // function that is unfit is blamed before any work is done.
  void probe_derivs(VectorIn y, double x1, double x2, int count);

  // eval_derivs, with errors as they are or laid to this argument.
  Derivatives derivatives();
  Derivatives blamed_derivatives();

 private:
  sAnyval* apply(double x, sAnyval* y);
  // Ends the call on an error value.
  sAnyval* unless_error(sAnyval* result, int blamed) const;
  void read_derivs(sAnyval* result, VectorOut dydx, int blamed) const;
  void read_real_column(const sAnyval* result, VectorOut to, int blamed) const;

  const SolverCall& call_;
  int position_;
  AnyvalHandle function_;
  Handle<sComplex> abscissa_;  // The latest x.
  unsigned calls_ = 0;
};

}  // namespace rekon
