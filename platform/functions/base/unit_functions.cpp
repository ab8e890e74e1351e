// The functions that compiled code calls, beside those on values, to find and check units.
#include "platform/functions/base/unit_functions.h"

#include "platform/functions/base/guarded.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"
#include "platform/values/cells.h"

namespace rekon {
namespace {

// An empty matrix counts as all zero, since the loops never run. A boxed cell counts as nonzero
// without a look at what the box holds.
bool is_all_zero(const sMatrix* matrix) {
  for (int j = 0; j < matrix->columns(); ++j) {
    for (int i = 0; i < matrix->rows(); ++i) {
      const Cell cell = matrix_cell(matrix, i, j);
      if (cell.boxed != nullptr || cell.number != scalar_val{}) return false;
    }
  }
  return true;
}

// Where a unit is expected, a value stands for its own.
sUnit* unit_of(sAnyval* operand) {
  // The cast comes first, so that a bare unit is returned itself and only other operands go
  // through unit_part.
  auto* unit = as<sUnit>(operand);
  return unit != nullptr ? unit : unit_part(operand);
}

sAnyval* ExtractUnit(UfxCallContext*, sAnyval* value) { return unit_of(value); }

// The part handed back may be the very object that the argument holds, so the mark is set before
// it gains a second holder.
sAnyval* ValueOf(UfxCallContext*, sAnyval* value) {
  mark_shared(value);
  return value_part(value);
}

sAnyval* mkUnitedValue(UfxCallContext* context, sAnyval* unit, sAnyval* value) {
  // A number is replaced by a copy before the mark is set, so the mark falls on the copy and the
  // caller's number stays as it was. Anything else goes into the quantity itself and is marked as
  // shared.
  if (const auto* number = as<sComplex>(value)) value = make_number(context->gc, number->data);
  mark_shared(value);
  return quantity(context->gc, value, require<sUnit>(unit, "must be unit"));
}

sAnyval* StripUnit(UfxCallContext*, int, sAnyval* const*) { return sUnitZero; }

// No operands still give sUnitZero. What the checks return is dropped, so they matter only for the
// operands that they refuse.
sAnyval* VDimless(UfxCallContext*, int count, sAnyval* const* units) {
  for (sAnyval* unit : Values(units, count)) require_dimensionless(unit_of(unit));
  return sUnitZero;
}

sAnyval* uvDimless1(UfxCallContext*, sAnyval* value) {
  return require_dimensionless(unit_of(value));
}

// Folds the units from left to right: three of them give fit_units(fit_units(u0, u1), u2), so a
// later unit is compared with what the earlier ones agreed on. A single operand is returned
// without a comparison.
sAnyval* EqDims(UfxCallContext*, int count, sAnyval* const* units) {
  if (count == 0) return sUnitZero;
  sUnit* common = unit_of(units[0]);
  for (int k = 1; k < count; ++k) common = fit_units(common, unit_of(units[k]));
  return common;
}

sAnyval* EqDimsDimless(UfxCallContext* context, int count, sAnyval* const* units) {
  // Runs for its check alone: operands that agree on metres still give a dimensionless result.
  EqDims(context, count, units);
  return sUnitZero;
}

sAnyval* DimsLikemkMatrix(UfxCallContext* context, int count, sAnyval* const* units) {
  constexpr int kSizes = 2;
  // The count is checked before any operand is touched, because VDimless reads two whatever the
  // count is. Six operands are two sizes and four elements; exactly two leave no elements, for
  // which EqDims gives sUnitZero.
  require_count(count, kSizes);
  VDimless(context, kSizes, units);
  return EqDims(context, count - kSizes, units + kSizes);
}

sAnyval* DimsLikeMult(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  return unit_multiply(context->gc, unit_of(a), unit_of(b));
}

sAnyval* DimsLikeDiv(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  return unit_divide(context->gc, unit_of(a), unit_of(b));
}

sAnyval* DimsLikePower(UfxCallContext* context, sAnyval* unit, sAnyval* exponent) {
  return unit_of_power(context->gc, unit_of(unit), dimensionless(exponent));
}

sAnyval* DimsLikeRoot(UfxCallContext* context, sAnyval* unit, sAnyval* degree) {
  const double n = real_of(dimensionless(degree));
  // Degree 2 becomes the power 0.5. Zero is refused before the division, and require_finite stops
  // a degree as small as 1e-309, whose reciprocal overflows a double.
  if (n == 0) throw "singularity";
  return unit_power(context->gc, unit_of(unit), require_finite(1 / n));
}

// Here the degree comes first, so the operands change places on the way to DimsLikeRoot.
sAnyval* uvDimsLikeRoot(UfxCallContext* context, sAnyval* degree, sAnyval* value) {
  return DimsLikeRoot(context, value, degree);
}

// The bars around a square matrix stand for its determinant.
sAnyval* AbsUnit(UfxCallContext* context, sAnyval* value, sAnyval* unit) {
  const auto* matrix = as<sMatrix>(value_part(value));
  if (matrix == nullptr || matrix->rows() != matrix->columns()) return unit_of(unit);
  // A determinant adds up products of one cell from each row, so a 3 by 3 matrix in metres gives
  // cubic metres.
  return unit_power(context->gc, unit_of(unit), matrix->rows());
}

sAnyval* uvAbsUnit(UfxCallContext* context, sAnyval* value) {
  return AbsUnit(context, value, value);
}

// A solution has the unit of its guess, which comes first.
sAnyval* DimsLikeSolveHack(UfxCallContext*, int count, sAnyval* const* units) {
  require_count(count, 1);
  return unit_of(units[0]);
}

// The compiler derives this from the lambda's source, of which nothing is left at run time.
sAnyval* LambdaUnitOf(UfxCallContext*, sAnyval*) { throw "illegal context"; }

sAnyval* SetArefDims(UfxCallContext*, sAnyval* value_unit, sAnyval* array_unit, sAnyval* array) {
  return unit_after_store(unit_of(value_unit), unit_of(array_unit), value_part(array));
}

}  // namespace

sUnit* unit_of_power(IovAllocator* gc, sUnit* base, sAnyval* exponent) {
  // This ends the work before the exponent is read, so a matrix of unequal exponents is accepted
  // for a dimensionless base.
  if (unit_is_dimensionless(base)) return sUnitZero;
  const auto* exponents = as<sMatrix>(exponent);
  if (exponents == nullptr) return unit_power(gc, base, real_of(exponent));
  // The start value is also the result for a matrix without cells. For a base in metres, the
  // exponents 2 and 2 agree on square metres, while 1 and 2 lead to units that differ.
  sUnit* common = sIndeterminateUnitZero;
  for (int j = 0; j < exponents->columns(); ++j) {
    for (int i = 0; i < exponents->rows(); ++i) {
      const double power = real_of(dimensionless(matrix_value(gc, exponents, i, j)));
      common = fit_units(common, unit_power(gc, base, power));
    }
  }
  return common;
}

sUnit* unit_after_store(sUnit* value_unit, sUnit* array_unit, const sAnyval* array) {
  const auto* matrix = as<sMatrix>(array);
  if (matrix == nullptr) return value_unit;
  if (sUnit* common = unit_fit(value_unit, array_unit)) return common;
  // Storing 5 m in a dimensionless matrix of zeros puts the matrix in metres; with a single 1
  // among the zeros the same store throws. The scan comes last because it may have to visit the
  // whole matrix.
  if (unit_is_dimensionless(array_unit) && is_all_zero(matrix)) return value_unit;
  throw "incompatible units";
}

Rows unit_rows() {
  constexpr unsigned kFlags = kPlainFunction | kFunctionIgnoresVectorize;
  // The table is static because the returned span only points to it. TypedEntry takes the
  // signature from the function's type, so a changed parameter list changes the descriptor too.
  static const UfxRow rows[] = {
      {"-mkUnitedValue", guarded<mkUnitedValue>, kFlags, "valcall"},
      {"-ValueOf", ValueOf, kFlags, "typed_uv_to_value"},
      {"-ExtractUnit", ExtractUnit, kFlags, "typed_uv_to_unit"},
      {"-StripUnit", StripUnit, kFlags, "typed_unit_to_unit"},
      {"-VDimless", guarded<VDimless>, kFlags, "typed_unit_to_unit"},
      {"-EqDims", guarded<EqDims>, kFlags, "typed_unit_to_unit"},
      {"-EqDimsDimless", guarded<EqDimsDimless>, kFlags, "typed_unit_to_unit"},
      {"-DimsLikemkMatrix", guarded<DimsLikemkMatrix>, kFlags, "typed_unit_to_unit"},
      {"-DimsLikeMult", guarded<DimsLikeMult>, kFlags, "typed_unit_to_unit"},
      {"-DimsLikeDiv", guarded<DimsLikeDiv>, kFlags, "typed_unit_to_unit"},
      {"-DimsLikeSolveHack", guarded<DimsLikeSolveHack>, kFlags, "typed_unit_to_unit"},
      {"-DimsLikePower", guarded<DimsLikePower>, kFlags, "typed_value_to_unit"},
      {"-DimsLikeRoot", guarded<DimsLikeRoot>, kFlags, "typed_value_to_unit"},
      {"-SetArefDims", guarded<SetArefDims>, kFlags, "typed_value_to_unit"},
      {"-uvDimless1", guarded<uvDimless1>, kFlags, "typed_uv_to_unit"},
      {"-uvDimsLikeRoot", guarded<uvDimsLikeRoot>, kFlags, "typed_uv_to_unit"},
      {"-AbsUnit", guarded<AbsUnit>, kFlags, "typed_uv_to_unit"},
      {"-uvAbsUnit", guarded<uvAbsUnit>, kFlags, "typed_uv_to_unit"},
      {"-LambdaUnitOf", guarded<LambdaUnitOf>, kFlags, "typed_uvcall"},
  };
  return rows;
}

}  // namespace rekon
