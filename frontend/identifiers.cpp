#include "frontend/identifiers.h"

#include <strings.h>

#include <algorithm>
#include <utility>

#include "platform/values/names.h"
#include "support/font_prefix.h"

namespace rekon {
namespace {

constexpr std::pair<std::string_view, BlockCloser> kBlockClosers[] = {
    {"Find", BlockCloser::kFind},         {"Minimize", BlockCloser::kMinimize},
    {"Maximize", BlockCloser::kMaximize}, {"MinErr", BlockCloser::kMinErr},
    {"ODESolve", BlockCloser::kODESolve},
};

constexpr std::pair<std::string_view, RelationKind> kRelations[] = {
    {Equals_STRING, RelationKind::kEqual}, {notequals_STRING, RelationKind::kUnequal},
    {lthan_STRING, RelationKind::kLess},   {gthan_STRING, RelationKind::kGreater},
    {Lteq_STRING, RelationKind::kLess},    {Gteq_STRING, RelationKind::kGreater},
};

constexpr std::string_view kWriteFunctions[] = {"WRITE",     "WRITEWAV",  "WRITEPRN",
                                                "WRITEBMP",  "WRITERGB",  "WRITE_HLS",
                                                "WRITE_HSV", "WRITE_BMP", "WRITE_RGB"};

std::string_view nameWithoutFontPrefix(const sIdentifier* identifier) {
  const std::string_view name = identifier->name();
  return name.substr(skip_font_prefix(name.data()) - name.data());
}

bool equalsNoCase(std::string_view plain, std::string_view name) {
  return plain.size() == name.size() && strncasecmp(plain.data(), name.data(), name.size()) == 0;
}

}  // namespace

bool nameEqualsNoCase(const sAnyval* value, std::string_view name) {
  const auto* identifier = as<sIdentifier>(value);
  return identifier != nullptr && equalsNoCase(nameWithoutFontPrefix(identifier), name);
}

// The font prefix is taken off once for all the names.
std::optional<BlockCloser> blockCloserOf(const sAnyval* word) {
  const auto* identifier = as<sIdentifier>(word);
  if (identifier == nullptr) return std::nullopt;
  const std::string_view plain = nameWithoutFontPrefix(identifier);
  for (const auto& [name, closer] : kBlockClosers) {
    if (equalsNoCase(plain, name)) return closer;
  }
  return std::nullopt;
}

std::optional<RelationKind> relationKind(const sAnyval* word) {
  for (const auto& [name, kind] : kRelations) {
    if (is_named(word, name)) return kind;
  }
  return std::nullopt;
}

bool isWriteFunction(const sAnyval* word) {
  const auto* identifier = as<sIdentifier>(word);
  return identifier != nullptr &&
         std::ranges::count(kWriteFunctions, nameWithoutFontPrefix(identifier)) != 0;
}

}  // namespace rekon
