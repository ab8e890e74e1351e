// The definite integral of a user's function.
#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/quadrature.h"
#include "platform/functions/base/topics.h"

namespace rekon {
namespace {

sAnyval* SmartInteg(UfxCallContext* context, sAnyval* function, sAnyval* from, sAnyval* to) {
  IovAllocator* gc = context->gc;
  sUnit* x_unit = common_unit({{from, to}});
  // Narrowed by each sample through the reference capture, so a function whose unit changes
  // between points fails in fit_units.
  sUnit* y_unit = sIndeterminateUnitZero;
  const auto integrand = [&](double x) {
    // The quadrature works in plain numbers, so the limits' common unit is put back on x before
    // each call.
    sAnyval* y = call_function(context, function, {quantity(gc, make_number(gc, x), x_unit)});
    y_unit = fit_units(y_unit, summand_unit(y));
    const auto [re, im] = number_of(y);
    return std::complex(re, im);
  };
  const auto integral = integrate(integrand, real_of(from), real_of(to));
  if (!integral) throw "integral does not converge";
  sComplex* number =
      make_number(gc, require_finite(integral->real()), require_finite(integral->imag()));
  // y_unit is final only once integrate has returned. A speed in m/s integrated over seconds gives
  // metres, the product of both units.
  return quantity(gc, number, unit_multiply(gc, x_unit, y_unit));
}

}  // namespace

Rows integral_rows() {
  static const UfxRow rows[] = {{"SmartInteg", guarded<SmartInteg>, 0, "typed_uvcall", "100"}};
  return rows;
}

}  // namespace rekon
