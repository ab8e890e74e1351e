// Small questions about values, and small makers.
#pragma once

#include "interfaces/server.h"
#include "platform/values/constructors.h"

namespace rekon {

// Lists are equal element by element, identifiers by name, texts by content, numbers and units
// exactly. Anything else, null included, equals only itself.
bool values_equal(const sAnyval* a, const sAnyval* b);

// Only the number 0 and the symbolic result "false", in any letter case, are false.
bool value_is_false(const sAnyval* value);
inline bool value_is_true(const sAnyval* value) { return !value_is_false(value); }

// The expression that a request stands for; null when it lacks its content.
sAnyval* request_to_expr(const srkComputeRequest* request, IovAllocator* alloc);

inline sError* MakeError(IovAllocator* alloc, const char* message, LocationTag location = 0,
                         int argument = 0, sAnyval* next = nullptr) {
  return aError::mk(alloc, message, location, argument, next);
}

}  // namespace rekon
