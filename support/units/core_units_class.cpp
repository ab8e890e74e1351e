/*
 * Answers questions about units by searching constant tables that are sorted by name. A system
 * number picks a table, and indexes into tables go through element_at, so one out of range turns
 * into null and from there into a null name, a 0 or S_FALSE. The two enumerations keep their place
 * in the cursors below: a get_first call starts a walk and get_next calls continue it with the
 * same system and dimension. A second walk of the same kind moves the first one's cursor.
 */
#include "support/units/core_units_class.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "support/units/tables.h"

namespace rekon {
namespace {

// The row last answered, or the end of the table once a walk has run out.
int unit_cursor = 0;
int dimension_cursor = 0;

// Null when there is no such element.
template <class Table>
auto element_at(const Table& table, int index) {
  // The result points into the table's storage. For a span that is the constant rows, so it
  // outlives a temporary span such as table_of returns.
  return index >= 0 && index < std::ssize(table) ? &table[index] : nullptr;
}

UnitTable table_of(int system) {
  const UnitTable by_system[] = {{}, kMksUnits, kCgsUnits, kUsCustomaryUnits, kSiUnits};
  const UnitTable* table = element_at(by_system, system);
  // The span is copied out because by_system ends with this call.
  return table != nullptr ? *table : UnitTable{};
}

// Whether the row's name sorts before `name`, as their texts do. It goes a character at a time, so
// that a search need not measure every name that it passes.
bool sorts_before(const UnitRow& row, std::string_view name) {
  const char* own = row.name;
  for (const char c : name) {
    if (*own == '\0') return true;
    // Compared as unsigned, which is how string_view orders characters. The search has to agree
    // with the order that sorted_by_name checks.
    if (*own != c) return static_cast<unsigned char>(*own) < static_cast<unsigned char>(c);
    ++own;
  }
  // An equal name, or a longer one that begins with `name`, does not sort before it, so the search
  // stops at an exact match.
  return false;
}

// -1 when there is none.
int row_named(int system, const char* name) {
  if (name == nullptr) return -1;
  const UnitTable table = table_of(system);
  const std::string_view wanted(name);
  const auto row = std::partition_point(
      table.begin(), table.end(), [=](const UnitRow& row) { return sorts_before(row, wanted); });
  // The search ends at the first row not before the name, which may be a later name, so equality
  // is still to be checked.
  return row != table.end() && name_of(*row) == wanted ? static_cast<int>(row - table.begin()) : -1;
}

// Null when the system or the dimension does not exist.
const char* default_unit(int system, int dim) {
  const DimensionRow* dimension = element_at(kDimensions, dim);
  // This points at a column, so null means no such system, while a column that holds an empty text
  // means no default.
  const auto* name = dimension != nullptr ? element_at(dimension->default_units, system) : nullptr;
  return name != nullptr ? *name : nullptr;
}

template <class Row>
const char* name_or_null(const Row* row) {
  return row != nullptr ? row->name : nullptr;
}

// Moves the cursor on to the first unit of `dim` from where it stands.
const char* unit_from_cursor(int system, int dim) {
  for (; const UnitRow* row = element_at(table_of(system), unit_cursor); ++unit_cursor) {
    // Dimension 0 matches every row. The cursor stays on the row that is answered, so
    // get_next_unit has to step before it searches.
    if (dim == 0 || static_cast<int>(row->dim) == dim) return row->name;
  }
  return nullptr;
}

// A computed power may be off by a rounding error; a half one is measured at twice its size.
bool is_power(double exact, double computed) {
  return std::abs(computed - exact) <= (exact == std::floor(exact) ? DBL_EPSILON : DBL_EPSILON / 2);
}

// T is deduced from `out` alone, which lets nullptr be passed for a name.
template <class T>
HRESULT answer(T* out, std::type_identity_t<T> value) {
  *out = value;
  return S_OK;
}

}  // namespace

HRESULT core_units_class::find_built_in_unit(int system, const char* name, int* row) {
  return answer(row, row_named(system, name));
}

HRESULT core_units_class::getsunit(int system, const char* name, sUnit* unit, double* factor) {
  const UnitRow* row = element_at(table_of(system), row_named(system, name));
  // Neither output is written in this case.
  if (row == nullptr) return S_FALSE;
  std::ranges::copy(row->powers, unit->_powers.dims.begin());
  return answer(factor, row->factor);
}

HRESULT core_units_class::find_unit(int system, int row, const char** name) {
  return answer(name, name_or_null(element_at(table_of(system), row)));
}

HRESULT core_units_class::get_default_unit_dim(int system, int dim, int check_far, int* row) {
  const char* name = default_unit(system, dim);
  // With check_far, a dimension without a default takes its first unit in the table instead. This
  // restarts the shared unit cursor, so it disturbs a walk in progress.
  if (name != nullptr && *name == '\0' && check_far != 0) get_first_unit(system, dim, &name);
  return get_unit_number_of_string(system, name, row);
}

HRESULT core_units_class::get_first_unit(int system, int dim, const char** name) {
  unit_cursor = 0;
  return answer(name, unit_from_cursor(system, dim));
}

HRESULT core_units_class::get_next_unit(int system, int dim, const char** name) {
  if (unit_cursor < std::ssize(table_of(system))) ++unit_cursor;
  return answer(name, unit_from_cursor(system, dim));
}

HRESULT core_units_class::get_unit_number_of_string(int system, const char* name, int* row) {
  // An unknown name gives 0, the same as the first row; find_built_in_unit gives -1 for it.
  return answer(row, std::max(row_named(system, name), 0));
}

HRESULT core_units_class::get_unit_string_from_number(int system, int row, const char** name) {
  return find_unit(system, row, name);
}

HRESULT core_units_class::ScanForUnit(int system, const sUnit* unit, const char** name) {
  for (const UnitRow& row : table_of(system)) {
    // Only a flagged unit of factor 1 can name the powers without a number beside it. Of several
    // that fit, the first by name wins.
    if (row.flag && row.factor == 1 &&
        std::ranges::equal(row.powers, unit->_powers.dims, is_power)) {
      return answer(name, row.name);
    }
  }
  return answer(name, nullptr);
}

HRESULT core_units_class::NameForUnit(int system, int k, const char** name) {
  using enum Dimension;
  static constexpr const char* kLetters[] = {"M", "L", "T", "Q", "K", "C", "S", "", "Z", ""};
  static constexpr Dimension kBase[] = {kMass,        kLength,     kTime,      kCharge,
                                        kTemperature, kLuminosity, kSubstance, kAngular};
  const auto* letter = element_at(kLetters, k);
  if (system == NO_UNITS) return answer(name, letter != nullptr ? *letter : nullptr);
  const Dimension* base = element_at(kBase, k);
  if (base == nullptr && letter != nullptr) return answer(name, nullptr);  // A spare power.
  // For k = 1 the answer is "L" without a system and "m" in MKS. Powers 8 and 9 give null under a
  // system, and a k outside the ten letters gets the empty default of kDimensionless.
  return answer(name, default_unit(system, static_cast<int>(base ? *base : kDimensionless)));
}

HRESULT core_units_class::findWhatDim(int system, const double* nine_powers, int* dim) {
  const UnitTable table = table_of(system);
  // Searched from the end, so among rows with equal powers the last by name decides. The
  // comparison is exact, without the tolerance of ScanForUnit.
  for (auto row = table.rbegin(); row != table.rend(); ++row) {
    if (std::equal(row->powers.begin(), row->powers.end(), nine_powers)) {
      return answer(dim, static_cast<int>(row->dim));
    }
  }
  return S_FALSE;
}

HRESULT core_units_class::get_what_dim(int system, int row, int* dim) {
  const UnitRow* found = element_at(table_of(system), row);
  return answer(dim, found != nullptr ? static_cast<int>(found->dim) : 0);
}

HRESULT core_units_class::get_first_dim(const char** name) {
  dimension_cursor = 0;
  return answer(name, kDimensions[0].name);
}

HRESULT core_units_class::get_next_dim(const char** name) {
  if (dimension_cursor < std::ssize(kDimensions)) ++dimension_cursor;
  return answer(name, name_or_null(element_at(kDimensions, dimension_cursor)));
}

}  // namespace rekon
