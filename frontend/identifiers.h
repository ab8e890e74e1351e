// The words that the front end gives a meaning to. Every test accepts any value, null included.
#pragma once

#include <optional>
#include <string_view>

#include "interfaces/values.h"

namespace rekon {

enum class BlockCloser { kFind, kMinimize, kMaximize, kMinErr, kODESolve };

std::optional<BlockCloser> blockCloserOf(const sAnyval* word);

// The values of the first three are what the solver is told.
enum class RelationKind : char { kEqual = 'E', kLess = 'L', kGreater = 'G', kUnequal = 'U' };

// Strict and non-strict comparisons are of one kind.
std::optional<RelationKind> relationKind(const sAnyval* word);

// What an identifier, which is not null, is to the front end: the first of these that it can be.
// Given, like the block closers, may be written in any font and any letter case.
enum class WordRole { kGiven, kRelation, kBlockCloser, kLambda, kPlain };

WordRole roleOf(const sIdentifier* word);

// Whether `word` names a function that writes a file.
bool isWriteFunction(const sAnyval* word);

}  // namespace rekon
