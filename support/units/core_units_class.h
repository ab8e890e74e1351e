#pragma once

#include "interfaces/units.h"
#include "platform/com/com_object.h"

namespace rekon {

inline constexpr CLSID CLSID_core_units_class{0x7d3c58e1a94b06f2, 0xa1e6c07b52d9384f};

// Answers from the constant unit tables. A system, row or dimension that does not exist is answered
// as absent. The two enumerations have one cursor each, which all objects share.
class core_units_class final : public ComObject<ICoreUnits> {
 public:
  HRESULT find_built_in_unit(int system, const char* name, int* row) override;
  HRESULT getsunit(int system, const char* name, sUnit* unit, double* factor) override;
  HRESULT find_unit(int system, int row, const char** name) override;
  HRESULT get_default_unit_dim(int system, int dim, int check_far, int* row) override;
  HRESULT get_first_unit(int system, int dim, const char** name) override;
  HRESULT get_next_unit(int system, int dim, const char** name) override;
  HRESULT get_unit_number_of_string(int system, const char* name, int* row) override;
  HRESULT get_unit_string_from_number(int system, int row, const char** name) override;
  HRESULT ScanForUnit(int system, const sUnit* unit, const char** name) override;
  HRESULT NameForUnit(int system, int k, const char** name) override;
  HRESULT findWhatDim(int system, const double* nine_powers, int* dim) override;
  HRESULT get_what_dim(int system, int row, int* dim) override;
  HRESULT get_first_dim(const char** name) override;
  HRESULT get_next_dim(const char** name) override;
};

}  // namespace rekon
