// A function pack that the tests register in a registry of their own.
#include "platform/functions/pack.h"
#include "platform/values/constructors.h"

namespace rekon {
namespace {

constexpr GUID kSamplePack{0x41c7e09b5d2a86f3, 0x9e5b13d7a06c4f28};

sAnyval* second_of(UfxCallContext*, sAnyval*, sAnyval* second, sAnyval*) { return second; }

sAnyval* count_of(UfxCallContext* context, int count, sAnyval* const*) {
  return make_number(context->gc, count);
}

const UfxRow kFixed[] = {{"second", second_of, kFunctionPure, "valcall", "010", "TOL ORIGIN"}};
const UfxRow kVariadic[] = {{"count", count_of}};

}  // namespace

extern "C" {
sUfxFuncInfo theUfx[2];
int numFuncs = describe_rows(theUfx, {kFixed, kVariadic});
}

}  // namespace rekon

REKON_PACK_REGISTRATION(rekon::kSamplePack)
