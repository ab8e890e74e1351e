// Values for the run time's tests, and tables of programs with their results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/values/cells.h"
#include "platform/values/chains.h"
#include "platform/values/units.h"
#include "tests/fixtures/fixtures.h"
#include "tests/runtime/assembler.h"

namespace rekon::test {

inline sComplex* number(double real, double imaginary = 0) {
  return make_number(gc(), real, imaginary);
}

inline sUnit* metre() { return aUnit::mk(gc(), {{0, 1}}); }
inline sUnit* second() { return aUnit::mk(gc(), {{0, 0, 1}}); }
inline sAnyval* in_metres(sAnyval* value) { return aUnitedValue::mk(gc(), metre(), value); }

inline sRange* range(double first, double next, double last) {
  return aRange::mk(gc(), number(first), number(next), number(last));
}

// `cells` is a list, row by row.
inline sMatrix* matrix(int rows, int columns, std::string_view cells) {
  sMatrix* made = make_matrix(gc(), rows, columns);
  int k = 0;
  for (sAnyval* cell : elements(as<sList>(read(cells))->_list)) {
    matrix_store_value(gc(), made, k / columns, k % columns, cell);
    ++k;
  }
  return made;
}

// The locations of an error's chain, from its head.
inline std::vector<int> places(const sAnyval* error) {
  std::vector<int> found;
  for (const sError* link = as<sError>(error); link; link = as<sError>(link->_next_error)) {
    found.push_back(link->_error);
  }
  return found;
}

struct Case {
  const char* program;
  const char* result;
};

// Runs each program with and without shortcuts, and twice, because a first run decodes and learns.
inline void expect_results(std::initializer_list<Case> cases, Values values = {}) {
  for (const Case& row : cases) {
    for (const Shortcuts shortcuts : {Shortcuts::kOn, Shortcuts::kOff}) {
      sLambda* f = assemble(row.program, values, shortcuts);
      Machine machine;
      for (int run = 0; run < 2; ++run) EXPECT_EQ(show(machine.call(f)), row.result) << row.program;
    }
  }
}

}  // namespace rekon::test
