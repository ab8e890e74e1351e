#include "platform/functions/base/inverse.h"

#include <algorithm>
#include <complex>
#include <limits>
#include <vector>

#include "platform/functions/base/call_back.h"
#include "platform/values/cells.h"

namespace rekon {
namespace {

using Wide = std::complex<long double>;

long double size_of(Wide z) { return std::abs(z.real()) + std::abs(z.imag()); }

// A cell during elimination, with the largest term that has gone into it. Judging a cell by its own
// history, and not by its neighbours, lets rows and columns have any scale.
struct Entry {
  Wide value;
  long double largest_term = 0;

  // Its size as a pivot; 0 if it is only what cancellation has left over.
  long double strength() const {
    constexpr double kNoise = 16 * std::numeric_limits<double>::epsilon();
    return size_of(value) > kNoise * largest_term ? size_of(value) : 0;
  }
};

using Row = std::vector<Entry>;

// The matrix, with the identity to its right.
std::vector<Row> augmented(UfxCallContext* context, const sMatrix* matrix) {
  const int n = matrix->rows();
  std::vector<Row> rows(n);
  for (int i = 0; i < n; ++i) {
    poll_interruption(context, n);
    rows[i].resize(2 * n);
    for (int j = 0; j < n; ++j) {
      const Cell cell = matrix_cell(matrix, i, j);
      if (cell.boxed != nullptr) throw "must be scalar";
      rows[i][j].value = {cell.number.rp, cell.number.ip};
    }
    rows[i][n + i].value = 1;
  }
  return rows;
}

// Clears column `k` of `row`.
void eliminate(Row& row, const Row& pivot_row, std::size_t k) {
  const Wide factor = row[k].value / pivot_row[k].value;
  for (std::size_t j = k; j < row.size(); ++j) {
    row[j].value -= factor * pivot_row[j].value;
    row[j].largest_term =
        std::max(row[j].largest_term, size_of(factor) * size_of(pivot_row[j].value));
  }
}

}  // namespace

// Gauss-Jordan elimination with partial pivoting.
sMatrix* matrix_inverse(UfxCallContext* context, const sMatrix* matrix) {
  const int n = matrix->rows();
  std::vector<Row> rows = augmented(context, matrix);
  for (int k = 0; k < n; ++k) {
    const auto strength = [k](const Row& row) { return row[k].strength(); };
    std::swap(rows[k], *std::ranges::max_element(rows.begin() + k, rows.end(), {}, strength));
    if (strength(rows[k]) == 0) throw "singularity";
    for (int i = 0; i < n; ++i) {
      poll_interruption(context, rows[i].size());
      if (i != k && strength(rows[i]) != 0) eliminate(rows[i], rows[k], k);
    }
  }
  const auto narrow = [](long double x) { return require_finite(static_cast<double>(x)) + 0.0; };
  sMatrix* inverse = make_matrix(context->gc, n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const Wide z = rows[i][n + j].value / rows[i][i].value;
      matrix_store_complex(context->gc, inverse, i, j, {narrow(z.real()), narrow(z.imag())});
    }
  }
  return inverse;
}

}  // namespace rekon
