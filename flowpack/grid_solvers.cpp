// The solvers of elliptic equations on a square grid.
#include <bit>

#include "flowpack/checks.h"
#include "flowpack/conversion.h"
#include "flowpack/numerics/elliptic.h"
#include "flowpack/solver.h"

namespace rekon {
namespace {

// The row count serves for both sides, so u has to be square.
sAnyval* square_value(const SolverCall& call, const Grid& u) {
  return matrix_to_value(call.context->gc, u.cells(), u.rows(), u.rows());
}

sAnyval* solve_multigrid(const SolverCall& call) {
  enum { kM = 1, kNcycle };
  return square_value(call, multigrid_solve(matrix_from_value(call, kM), call.integer(kNcycle),
                                            [&] { call.poll(); }));
}

sAnyval* solve_relax(const SolverCall& call) {
  enum { kA = 1, kB, kC, kD, kE, kF, kU, kRjac };
  const auto grid = [&](int position) { return matrix_from_value(call, position); };
  const FivePointEquation equation{grid(kA), grid(kB), grid(kC), grid(kD), grid(kE), grid(kF)};
  // This is a copy of the seventh argument. It is relaxed in place, and the user's matrix keeps
  // its values.
  Grid u = grid(kU);
  sor_solve(equation, u, call.number(kRjac), [&] { call.poll(); });
  return square_value(call, u);
}

using namespace must_be;

const char* array(const SolverCall& call, int position) {
  return unless(is<sMatrix>(call[position]), "must be array");
}

const char* square(const SolverCall& call, int position) {
  return unless(call.matrix(position)->rows() == call.matrix(position)->columns(),
                "must be square");
}

// Reads each column only to find a boxed cell, and throws the numbers away. A cell that is not
// finite raises the overflow fault on the way.
const char* flat(const SolverCall& call, int position) {
  const sMatrix* matrix = call.matrix(position);
  Vector column(matrix->rows());
  for (int j = 0; j < matrix->columns(); ++j) {
    if (!read_column(matrix, j, column)) return kNested;
  }
  return nullptr;
}

const char* halving(const SolverCall& call, int position) {
  const unsigned rows = call.matrix(position)->rows();
  // Row counts of 5, 9 and 17 pass, since 4, 8 and 16 have a single bit; 6 fails, since 5 has two.
  // The first test is needed for 2 and 3, as 1 and 2 are powers of two as well, and it keeps a
  // count of 0 from wrapping round in the unsigned subtraction.
  if (rows <= 3) return "dimensions must be > 4";
  return unless(std::has_single_bit(rows - 1), "(rows-1) must be a power of 2");
}

const char* positive(const SolverCall& call, int position) {
  return unless(call.number(position) > 0, "must be positive");
}

const char* as_wide_as_first(const SolverCall& call, int position) {
  return unless(call.matrix(position)->columns() == call.matrix(1)->rows(), kSizeMismatch);
}

const char* as_high_as_first(const SolverCall& call, int position) {
  return unless(call.matrix(position)->rows() == call.matrix(1)->rows(), kSizeMismatch);
}

// Both tests on one argument, before the next argument's turn.
template <auto first, auto second>
const char* both(const SolverCall& call, int position) {
  // The second test does not run after a complaint, so the order of the pair decides which text
  // the user sees.
  const char* complaint = first(call, position);
  return complaint != nullptr ? complaint : second(call, position);
}

}  // namespace

// clang-format off
const Solver multigrid_solver{
    {{array, {1}}, {number, {2}},
     {real, {1}}, {square, {1}}, {flat, {1}}, {real, {2}}, {halving, {1}},
     {whole, {2}}, {integer, {2}}, {at_least_one, {2}}},
    solve_multigrid};

// The order within the pairs shows in the texts. When a is 5 by 5, a 4 by 3 b is told that it must
// be square, while a 4 by 3 c is told of a size mismatch. Boxed cells are refused later, by
// matrix_from_value in solve_relax.
const Solver relax_solver{
    {{array, {1, 2, 3, 4, 5, 6, 7}}, {number, {8}},
     {real, {1, 2, 3, 4, 5, 6, 7, 8}}, {positive, {8}},
     {both<square, as_wide_as_first>, {1, 2}}, {both<as_wide_as_first, square>, {3, 4, 5}},
     {both<square, as_wide_as_first>, {6}}, {both<as_wide_as_first, as_high_as_first>, {7}}},
    solve_relax};
// clang-format on

}  // namespace rekon
