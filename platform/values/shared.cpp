// Everything here is initialised as a constant, so other libraries' static initialisers may use it.
#include "platform/values/shared.h"

#include "platform/values/names.h"

namespace rekon {
namespace {

constexpr sString constant_string(std::string_view text) {
  return {{}, {text.data(), static_cast<int>(text.size())}};
}

constexpr sIdentifier constant_identifier(sString* name) {
  return {{}, 0, name, kIdentifierUnresolved, {nullptr}, nullptr, nullptr};
}

constinit sComplex zero{{}, {0, 0}};
constinit sComplex one{{}, {1, 0}};
constinit sUnit dimensionless{{}, nullptr, {}};
constinit sUnit unit_of_zero{{}, &zero, {}};
constinit sString invalid_text = constant_string("invalid value");
constinit sString out_of_memory_text = constant_string("out of memory");
constinit sError invalid{{}, 0, 0, &invalid_text, nullptr};
constinit sError out_of_memory{{}, 0, 0, &out_of_memory_text, nullptr};

}  // namespace

sComplex* const sComplexZero = &zero;
sComplex* const sComplexOne = &one;
sComplex* const sconstZERO = &zero;
sUnit* const sUnitZero = &dimensionless;
sUnit* const sIndeterminateUnitZero = &unit_of_zero;
sError* const sError_Invalid = &invalid;
sError* const sError_OutOfMemory = &out_of_memory;

double detail::origin = 0;
bool detail::united_values = false;

#define REKON_DEFINE_NAME(name, text)                                                 \
  static constinit sString name##_text = constant_string(text);                       \
  static constinit sIdentifier name##_identifier = constant_identifier(&name##_text); \
  sIdentifier* const name##_sUnIdent = &name##_identifier;
REKON_NAMES(REKON_DEFINE_NAME)
#undef REKON_DEFINE_NAME

sString* const lambda_sString = &lambda_text;

}  // namespace rekon
