// Hands arbitrary text to the engine's interpreter interface, which reads, compiles and evaluates
// it. The answer must be one of its own, and the engine must stay usable. A short input may stand
// for a deep text (see deep_text.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interfaces/server.h"
#include "platform/com/activation.h"
#include "tests/fuzz/deep_text.h"

namespace {

// Without a host there is nobody to interrupt an endless loop, so loops are left to the sheet
// fuzzers, whose host can.
bool may_run_for_ever(std::string_view text) {
  return text.find("while") != std::string_view::npos || text.find("for") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto interpreter = rekon::create_instance<rekon::IInterpreter>(rekon::kEngineProgID);
  if (!interpreter) std::abort();
  const std::string text =
      rekon::fuzz::expand_deep_text({reinterpret_cast<const char*>(data), size});
  if (may_run_for_ever(text)) return 0;
  char answer[64];
  const rekon::HRESULT status = interpreter->Interpret(text.c_str(), sizeof answer, answer);
  if (status != 0 && status != 1) std::abort();
  if (interpreter->Interpret("(-plus 1 2)", sizeof answer, answer) != 0) std::abort();
  return 0;
}
