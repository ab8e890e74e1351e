// The functions of the pack fail by throwing. `guarded<f>` is the entry made of such a function: it
// answers an error value instead, since no exception may leave an entry.
#pragma once

#include "interfaces/functions.h"
#include "platform/values/failure.h"

namespace rekon {

// Throws `value` if it is an error, which then becomes the entry's answer with its places intact.
inline sAnyval* unless_error(sAnyval* value) {
  if (auto* error = as<sError>(value)) throw error;
  return value;
}

template <auto Function>
struct Guard;

template <class... Parameters, sAnyval* (*Function)(UfxCallContext*, Parameters...)>
struct Guard<Function> {
  static sAnyval* entry(UfxCallContext* context, Parameters... arguments) {
    try {
      return Function(context, arguments...);
    } catch (sError* error) {
      return error;
    } catch (...) {
      return error_from_exception(context->gc);
    }
  }
};

template <auto Function>
inline constexpr auto guarded = &Guard<Function>::entry;

}  // namespace rekon
