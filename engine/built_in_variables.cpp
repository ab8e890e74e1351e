// The settings of a worksheet. Most are ordinary definitions at the head of the list, so changing
// one invalidates just its readers. The seed and the unit system invalidate everything.
#include <string>

#include "engine/core_compute_eng.h"
#include "platform/values/forms.h"
#include "platform/values/units.h"
#include "support/conversions.h"
#include "support/sexp.h"

namespace rekon {
namespace {

// The getters share this null check: a null `out` gives E_POINTER and nothing is written.
HRESULT store(int value, int* out) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

// A setting may have been computed with units that cancel.
sAnyval* bare(sAnyval* value) {
  return unit_is_dimensionless(unit_part(value)) ? value_part(value) : value;
}

}  // namespace

RKNode* CCoreComputeEng::BuiltInDefinition(const char* name) {
  // The lookup takes the nearest definition at or before the anchor, so one that stands further
  // down the list is not found. The cast relies on each position posted in the table being an
  // RKNode.
  return static_cast<RKNode*>(table().definition_position(name, requests_.anchor()));
}

// `request` is called inside Serve, after the name has been checked, so a null name builds
// nothing. The callbacks capture their arguments by reference and must therefore run before the
// caller returns.
HRESULT CCoreComputeEng::PostDefinition(const char* name,
                                        const std::function<srkComputeRequest*()>& request) {
  if (name == nullptr) return E_POINTER;
  return Serve([&] {
    srkComputeRequest* definition = request();
    // A name that is already defined has its request updated under the same handle. Setting TOL
    // twice thus leaves one definition, not two.
    if (const RKNode* node = BuiltInDefinition(name)) return update(node->handle(), definition);
    requests_.insert_built_in(*this).SetRequest(definition);
    return S_OK;
  });
}

HRESULT CCoreComputeEng::Define(const char* name, const std::function<sAnyval*()>& value) {
  return PostDefinition(name, [&] {
    sDefn* definition = Defn::mk(allocator(), aIdentifier::mk(allocator(), name), value());
    return rkComputeRequest::mk(allocator(), definition, false);
  });
}

HRESULT CCoreComputeEng::DefineNumber(const char* name, double number) {
  return Define(name, [&] { return make_number(allocator(), number); });
}

HRESULT CCoreComputeEng::DefineVariable(const char* name, sAnyval* value) {
  // A null value defines the name as zero, so this does not undefine it; UndefineVariable does
  // that.
  return Define(name, [&] { return value != nullptr ? value : sconstZERO; });
}

HRESULT CCoreComputeEng::SetVariable(const char* name, sAnyval* value) {
  return DefineVariable(name, value);
}

HRESULT CCoreComputeEng::SingleDefine(const char* name, sAnyval* value) {
  return PostDefinition(name, [&] {
    sAnyval* definition = sexp_build(allocator(), "(-SINGLE_DEFINE %s %a)", name, value);
    return rkComputeRequest::mk(allocator(), _Eval, definition);
  });
}

HRESULT CCoreComputeEng::UndefineVariable(const char* name) {
  if (name == nullptr) return E_POINTER;
  return Serve([&] {
    const RKNode* node = BuiltInDefinition(name);
    // Undefining a name without a definition succeeds and changes nothing.
    return node != nullptr ? remove(node->handle(), nullptr) : S_OK;
  });
}

HRESULT CCoreComputeEng::DefineInput(int n, sAnyval* value) {
  // For n = 2 the name is "in2". The temporary string lives until the whole return expression is
  // done, which covers the call that uses its text.
  return DefineVariable(("in" + std::to_string(n)).c_str(), value);
}

HRESULT CCoreComputeEng::SetCWD(const char* path) {
  if (path == nullptr) return E_POINTER;
  return Define("CWD", [&] { return aString::mk(allocator(), path); });
}

HRESULT CCoreComputeEng::SetTOL(double tolerance) { return DefineNumber("TOL", tolerance); }
HRESULT CCoreComputeEng::SetCTOL(double tolerance) { return DefineNumber("CTOL", tolerance); }
HRESULT CCoreComputeEng::SetORIGIN(int origin) { return DefineNumber("ORIGIN", origin); }

HRESULT CCoreComputeEng::SetPRNCOLWIDTH(unsigned width) {
  return DefineNumber("PRNCOLWIDTH", width);
}

HRESULT CCoreComputeEng::SetPRNPRECISION(unsigned precision) {
  return DefineNumber("PRNPRECISION", precision);
}

HRESULT CCoreComputeEng::SetSeed(int seed) {
  // A seed of 0 is replaced by 1, so GetSeed reports 1 after SetSeed(0). The running seed restarts
  // along with the initial one.
  initial_seed_ = current_seed_ = seed != 0 ? seed : 1;
  return InvalidateAll();
}

HRESULT CCoreComputeEng::SetUnitSystem(int system) {
  // The exchange stores the new system before anything is invalidated, and yields the old one for
  // the comparison. Setting the system already in force therefore invalidates nothing.
  return std::exchange(unit_system_, system) != system ? InvalidateAll() : S_OK;
}

HRESULT CCoreComputeEng::InvalidateAll() {
  // Until `resources_` is set the table is left alone; the caller has already stored its setting
  // in a member, and that counts as success.
  if (!resources_) return S_OK;
  return Serve([&] {
    table().invalidate_all();
    return S_OK;
  });
}

HRESULT CCoreComputeEng::GetVariableValueAt(RequestHandle h, const char* name, sAnyval** out) {
  if (name == nullptr || out == nullptr) return E_POINTER;
  sAnyval* value = nullptr;  // Here the collector sees it, which it may not at `out`.
  const HRESULT result = Serve([&] {
    RKNode* node = NodeFromHandle(h);
    // A handle without a node is an error unless it is one that may name nothing; in that case the
    // lookup goes on with a null position.
    if (node == nullptr && !may_name_nothing(h)) return E_INVALIDARG;
    // This may compute the step that defines the name. A null value becomes E_FAIL, and `*out` is
    // then set to null as well.
    value = table().value_of_name(name, node);
    return value != nullptr ? S_OK : E_FAIL;
  });
  *out = value;
  return result;
}

HRESULT CCoreComputeEng::GetVariableValue(const char* name, sAnyval** out) {
  // Without an anchor this fails before `*out` is written, which is why GetReal and GetInteger
  // start from a null value.
  return requests_.anchor() != nullptr ? GetVariableValueAt(kFirstRequest, name, out) : E_FAIL;
}

HRESULT CCoreComputeEng::GetOutput(int n, sAnyval** out) {
  const HRESULT result = GetVariableValueAt(kLastRequest, ("out" + std::to_string(n)).c_str(), out);
  // An output without a value is reported as S_FALSE, not as a failure. Other codes, such as
  // E_POINTER, pass through unchanged.
  return result == E_FAIL ? S_FALSE : result;
}

HRESULT CCoreComputeEng::GetReal(const char* name, double* out) {
  if (out == nullptr) return E_POINTER;
  sAnyval* value = nullptr;
  GetVariableValue(name, &value);
  // Only the real part is handed out: 3+4i gives 3 with S_OK. A value that is no number gives 0
  // with S_FALSE.
  const auto* number = as<sComplex>(bare(value));
  *out = number != nullptr ? number->data.rp : 0;
  return number != nullptr ? S_OK : S_FALSE;
}

HRESULT CCoreComputeEng::GetInteger(const char* name, int* out) {
  // This both checks the pointer and sets the default, so `*out` is 0 when the conversion below
  // throws.
  if (FAILED(store(0, out))) return E_POINTER;
  sAnyval* value = nullptr;
  GetVariableValue(name, &value);
  try {
    return store(value_to_int(bare(value), true), out);
  } catch (const char*) {
    return S_FALSE;
  }
}

HRESULT CCoreComputeEng::GetTOL(double* out) { return GetReal("TOL", out); }
HRESULT CCoreComputeEng::GetCTOL(double* out) { return GetReal("CTOL", out); }
HRESULT CCoreComputeEng::GetORIGIN(int* out) { return GetInteger("ORIGIN", out); }
HRESULT CCoreComputeEng::GetPRNCOLWIDTH(int* out) { return GetInteger("PRNCOLWIDTH", out); }
HRESULT CCoreComputeEng::GetPRNPRECISION(int* out) { return GetInteger("PRNPRECISION", out); }
// This is the seed as it was set, not `current_seed_`.
HRESULT CCoreComputeEng::GetSeed(int* out) { return store(initial_seed_, out); }
HRESULT CCoreComputeEng::GetUnitSystem(int* out) { return store(unit_system_, out); }

}  // namespace rekon
