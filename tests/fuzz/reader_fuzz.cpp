// Feeds arbitrary text to the reader, as a sheet and as a template. Any answer will do; a crash, a
// leak of an exception or a hang will not. A short input may stand for a deep text (see
// deep_text.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/reader.h"
#include "platform/values/replacer.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fuzz/deep_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text =
      rekon::fuzz::expand_deep_text({reinterpret_cast<const char*>(data), size});
  try {
    rekon::Reader reader(rekon::test::gc(), text);
    while (reader.next() != nullptr) {
    }
  } catch (const rekon::ReadError&) {
  }
  rekon::parseAnyval(rekon::test::gc(), text);
  return 0;
}
