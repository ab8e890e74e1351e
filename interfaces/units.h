// The built-in units of every unit system.
#pragma once

#include "interfaces/unknown.h"
#include "interfaces/values.h"

namespace rekon {

inline constexpr char kUnitsProgID[] = "core_units_class.core_units_class10";

enum UnitSystem : int {
  NO_UNITS = 0,
  MKS_SYSTEM = 1,
  CGS_SYSTEM = 2,
  USCUST_SYSTEM = 3,
  SI_SYSTEM = 4,
};

// A unit is numbered by its row in its system's table. The texts handed out are constants.
struct ICoreUnits : IUnknown {
  static constexpr IID iid{0xbd63b469c8d03368, 0xb6c66af47fbba648};

  // The row of `name`, or -1.
  virtual HRESULT find_built_in_unit(int system, const char* name, int* row) = 0;
  // The powers of `name` and its size in coherent units; S_FALSE when there is no such unit.
  virtual HRESULT getsunit(int system, const char* name, sUnit* unit, double* factor) = 0;
  virtual HRESULT find_unit(int system, int row, const char** name) = 0;
  // With `check_far`, a dimension without a default unit answers its first unit.
  virtual HRESULT get_default_unit_dim(int system, int dim, int check_far, int* row) = 0;
  // Enumerate the units of a dimension (0: all of them), ending with null.
  virtual HRESULT get_first_unit(int system, int dim, const char** name) = 0;
  virtual HRESULT get_next_unit(int system, int dim, const char** name) = 0;
  // The row of `name`, or 0.
  virtual HRESULT get_unit_number_of_string(int system, const char* name, int* row) = 0;
  virtual HRESULT get_unit_string_from_number(int system, int row, const char** name) = 0;
  // The coherent unit of exactly these powers, or null.
  virtual HRESULT ScanForUnit(int system, const sUnit* unit, const char** name) = 0;
  // The unit of base quantity `k`, counted as in UnitPowers.
  virtual HRESULT NameForUnit(int system, int k, const char** name) = 0;
  virtual HRESULT findWhatDim(int system, const double* nine_powers, int* dim) = 0;
  virtual HRESULT get_what_dim(int system, int row, int* dim) = 0;
  // Enumerate the names of the dimensions, ending with null.
  virtual HRESULT get_first_dim(const char** name) = 0;
  virtual HRESULT get_next_dim(const char** name) = 0;
};

}  // namespace rekon
