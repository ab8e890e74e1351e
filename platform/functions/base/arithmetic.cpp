/*
 * Computes sums, products, powers and roots of numbers and matrices, with units where there are
 * any. Most of it meets in on_values, which settles two plain numbers at once, takes units off and
 * calls itself for the values under them, and sends matrices to cell_by_cell or matrix_product.
 * Both of these work through on_cells, which returns to on_values for boxed cells, so a cell may
 * itself hold a quantity or a matrix. Failures are thrown as texts, and the table enters each
 * function through guarded.
 */
#include "platform/functions/base/arithmetic.h"

#include <complex>

#include "platform/functions/base/call_back.h"
#include "platform/functions/base/guarded.h"
#include "platform/functions/base/inverse.h"
#include "platform/functions/base/operands.h"
#include "platform/functions/base/topics.h"
#include "platform/functions/base/unit_functions.h"
#include "platform/values/arithmetic.h"
#include "platform/values/cells.h"
#include "platform/values/machine_stack.h"

namespace rekon {
namespace {

enum class Operation { kAdd, kSubtract, kMultiply, kDivide };
using enum Operation;

template <Operation op>
scalar_val on_numbers(scalar_val a, scalar_val b) {
  if constexpr (op == kAdd) return ComplexAdd(a, b);
  if constexpr (op == kSubtract) return ComplexSubtract(a, b);
  if constexpr (op == kMultiply) return ComplexMultiply(a, b);
  return ComplexDivide(a, b);
}

// Works out the unit alone; on_values computes the value parts separately and joins the two. The
// operation is an ordinary argument here, since the units are handled once for a whole operand and
// not for each cell.
sUnit* result_unit(IovAllocator* gc, Operation op, sAnyval* a, sAnyval* b) {
  if (op == kMultiply) return unit_multiply(gc, unit_part(a), unit_part(b));
  if (op == kDivide) return unit_divide(gc, unit_part(a), unit_part(b));
  return fit_units(summand_unit(a), summand_unit(b));
}

// Declared ahead because on_cells and on_values call each other.
template <Operation op>
sAnyval* on_values(UfxCallContext* context, sAnyval* a, sAnyval* b);

// Two plain numbers are computed without boxing them. If either cell is boxed, the other is boxed
// as well for on_values. A result that is a plain number is taken out of its box again, so that
// later steps on it can go the short way.
template <Operation op>
Cell on_cells(UfxCallContext* context, const Cell& a, const Cell& b) {
  if (a.boxed == nullptr && b.boxed == nullptr)
    return {nullptr, on_numbers<op>(a.number, b.number)};
  const auto value = [&](const Cell& cell) {
    return cell.boxed != nullptr ? cell.boxed : make_number(context->gc, cell.number);
  };
  sAnyval* result = on_values<op>(context, value(a), value(b));
  const auto* number = as<sComplex>(result);
  return number != nullptr ? Cell{nullptr, number->data} : Cell{result, {}};
}

// At least one operand is a matrix, of the size of `shape`; a number stands for each cell.
template <Operation op>
sMatrix* cell_by_cell(UfxCallContext* context, const sMatrix* shape, sAnyval* a, sAnyval* b) {
  // A number gives the same cell at every position, so 2 times the rows (1, 2) and (3, 4) gives
  // (2, 4) and (6, 8).
  const auto cell = [](sAnyval* operand, int i, int j) {
    const auto* matrix = as<sMatrix>(operand);
    return matrix != nullptr ? matrix_cell(matrix, i, j) : Cell{nullptr, number_of(operand)};
  };
  sMatrix* result = make_matrix(context->gc, shape->rows(), shape->columns());
  for (int j = 0; j < shape->columns(); ++j) {
    // Asks once for each column, counting its cells as the work about to be done.
    poll_interruption(context, shape->rows());
    for (int i = 0; i < shape->rows(); ++i) {
      matrix_store_cell(context->gc, result, i, j,
                        on_cells<op>(context, cell(a, i, j), cell(b, i, j)));
    }
  }
  return result;
}

sMatrix* matrix_product(UfxCallContext* context, const sMatrix* a, const sMatrix* b) {
  // The inner sizes must agree: 2 by 3 times 3 by 4 gives 2 by 4, each cell a sum of three
  // products.
  if (a->columns() != b->rows()) throw "array size mismatch";
  sMatrix* product = make_matrix(context->gc, a->rows(), b->columns());
  for (int j = 0; j < b->columns(); ++j) {
    for (int i = 0; i < a->rows(); ++i) {
      poll_interruption(context, a->columns());
      // The sum starts as a plain 0 without a unit. It stays that when the inner size is 0, and a
      // first term with a unit is added to it by way of result_unit.
      Cell sum{};
      for (int k = 0; k < a->columns(); ++k) {
        // The factors keep their order, since cells that are matrices themselves do not commute.
        const Cell term = on_cells<kMultiply>(context, matrix_cell(a, i, k), matrix_cell(b, k, j));
        sum = on_cells<kAdd>(context, sum, term);
      }
      matrix_store_cell(context->gc, product, i, j, sum);
    }
  }
  return product;
}

template <Operation op>
sAnyval* on_values(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  if (is<sComplex>(a) && is<sComplex>(b)) {
    return make_number(context->gc, on_numbers<op>(number_of(a), number_of(b)));
  }
  // From here on the call can recurse, through the value under a unit or through boxed cells, so
  // the stack is checked first. Two plain numbers go no deeper and have already returned.
  check_machine_stack();
  if (is<sUnitedValue>(a) || is<sUnitedValue>(b)) {
    sUnit* unit = result_unit(context->gc, op, a, b);
    // For 3 metres times 2 seconds, the values give 6 here and the units are multiplied in
    // result_unit. The inner call sees the value parts only.
    return quantity(context->gc, on_values<op>(context, value_part(a), value_part(b)), unit);
  }
  const auto* left = as<sMatrix>(a);
  const auto* right = as<sMatrix>(b);
  if ((!left && !is<sComplex>(a)) || (!right && !is<sComplex>(b))) throw "must be scalar or array";
  // A matrix can be divided by a number, but nothing can be divided by a matrix. So two matrices
  // that get past this line are to be added, subtracted or multiplied.
  if (right && op == kDivide) throw "must be scalar";
  if (left && right) {
    if (op == kMultiply) return matrix_product(context, left, right);
    if (left->rows() != right->rows() || left->columns() != right->columns()) {
      throw "array size mismatch";
    }
  }
  // One operand is surely a matrix by now, as two plain numbers returned at the top.
  return cell_by_cell<op>(context, left ? left : right, a, b);
}

// Subtracting from zero never gives -0.
sAnyval* negate(UfxCallContext* context, sAnyval* a) {
  // Through on_values this serves matrices and quantities too; beside a matrix the zero stands for
  // each cell.
  return on_values<kSubtract>(context, sComplexZero, a);
}

// By repeated squaring.
sMatrix* matrix_power(UfxCallContext* context, sMatrix* base, std::int64_t exponent) {
  if (base->rows() != base->columns()) throw "must be square";
  // The power -2 is thus the square of the inverse.
  if (exponent < 0) return matrix_power(context, matrix_inverse(context, base), -exponent);
  // Halving an exponent of 2 or more always ends here, so the case of 0 below arises only when the
  // caller asks for it. The copy keeps the result apart from the operand.
  if (exponent == 1) return matrix_copy(context->gc, base);
  if (exponent == 0) {
    sMatrix* identity = make_matrix(context->gc, base->rows(), base->rows());
    for (int i = 0; i < base->rows(); ++i) matrix_store_real(context->gc, identity, i, i, 1);
    return identity;
  }
  // For the exponent 5, `half` is the 2nd power, `square` the 4th, and one more factor makes the
  // 5th. That takes three products instead of four.
  sMatrix* half = matrix_power(context, base, exponent / 2);
  sMatrix* square = matrix_product(context, half, half);
  return exponent % 2 == 0 ? square : matrix_product(context, square, base);
}

sAnyval* power(UfxCallContext* context, sAnyval* base, sAnyval* exponent) {
  const scalar_val n = number_of(dimensionless(exponent));
  // The unit is raised apart from the value: 3 metres to the power 2 is 9, with the unit squared.
  sUnit* unit = unit_of_power(context->gc, unit_part(base), exponent);
  // A matrix takes its exponent as an integer, for matrix_power; a number may have any complex
  // exponent.
  if (auto* matrix = as<sMatrix>(value_part(base))) {
    return quantity(context->gc, matrix_power(context, matrix, integer_of(exponent)), unit);
  }
  return quantity(context->gc, make_number(context->gc, ComplexPower(number_of(base), n)), unit);
}

// The principal root. The sign of a zero imaginary part does not choose the other one.
sAnyval* square_root(UfxCallContext* context, sAnyval* a) {
  const auto [re, im] = number_of(a);
  scalar_val root;
  // This holds for -0 too, where std::sqrt would follow the sign: for -4 with an imaginary part of
  // -0 it gives -2i, while this branch gives 2i.
  if (im == 0) {
    root = re < 0 ? scalar_val{0, std::sqrt(-re)} : scalar_val{std::sqrt(re), 0};
  } else {
    const std::complex<double> z = std::sqrt(std::complex(re, im));
    root = {z.real(), z.imag()};
  }
  sComplex* number = make_number(context->gc, root);
  // A plain number is finished here. For a quantity the unit is raised to the power 0.5, so 4
  // square metres give 2 metres.
  if (!is<sUnitedValue>(a)) return number;
  return quantity(context->gc, number, unit_power(context->gc, unit_part(a), 0.5));
}

}  // namespace

// Opens the addition of on_values, which is local to this file, to callers elsewhere; the table
// uses the same function.
sAnyval* sum_of(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  return on_values<kAdd>(context, a, b);
}

sAnyval* product_of(UfxCallContext* context, sAnyval* a, sAnyval* b) {
  return on_values<kMultiply>(context, a, b);
}

Rows arithmetic_rows() {
  static const UfxRow rows[] = {
      {"-plus", guarded<sum_of>, kPlainFunction, "-special_case"},
      {"-sub", guarded<on_values<kSubtract>>, kPlainFunction, "-special_case"},
      {"-NEG", guarded<negate>, kPlainFunction, "-special_case"},
      {"-mult", guarded<product_of>, kPlainFunction, "-DimsLikeMult"},
      {"-div", guarded<on_values<kDivide>>, kPlainFunction, "-DimsLikeDiv"},
      {"-better_POWER", guarded<power>, kPlainFunction, "-DimsLikePower"},
      {"-sqrt", guarded<square_root>, kPlainFunction,
       "unit_uv_to_unit(%lambda (x) (-uvDimsLikeRoot 2 x))"},
  };
  return rows;
}

}  // namespace rekon
