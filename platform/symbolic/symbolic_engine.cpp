// Holds the place of a symbolic engine, which Rekon does not have: every answer is an error value.
#include "platform/com/module.h"

namespace rekon {
namespace {

constexpr CLSID CLSID_SymbolicEngine{0x7d3e51c9a08b46f2, 0xb41c6e95d2f7083a};

constexpr char kMessage[] = "symbolic evaluation is not available";
constinit sString message{{}, {kMessage, sizeof kMessage - 1}};
constinit sError not_available{{}, 0, 0, &message, nullptr};

class SymbolicEngine : public ComObject<IOvxComponent> {
 public:
  HRESULT Initialize(IUnknown*) override { return S_OK; }

  HRESULT Eval(UfxCallContext*, int, sAnyval**, sAnyval** output) override {
    if (output == nullptr) return E_POINTER;
    *output = &not_available;
    return S_OK;
  }
};

}  // namespace
}  // namespace rekon

REKON_COM_MODULE(com_class<SymbolicEngine>(CLSID_SymbolicEngine, kSymbolicEngineProgID))
