// The words that the front end gives a meaning to. Every test accepts any value, null included.
#pragma once

#include <optional>
#include <string_view>

#include "interfaces/values.h"

namespace rekon {

// Whether `value` is an identifier called `name`, in any font and any letter case.
bool nameEqualsNoCase(const sAnyval* value, std::string_view name);

enum class BlockCloser { kFind, kMinimize, kMaximize, kMinErr, kODESolve };

std::optional<BlockCloser> blockCloserOf(const sAnyval* word);

// The values of the first three are what the solver is told.
enum class RelationKind : char { kEqual = 'E', kLess = 'L', kGreater = 'G', kUnequal = 'U' };

// Strict and non-strict comparisons are of one kind.
std::optional<RelationKind> relationKind(const sAnyval* word);

// Whether `word` names a function that writes a file.
bool isWriteFunction(const sAnyval* word);

}  // namespace rekon
