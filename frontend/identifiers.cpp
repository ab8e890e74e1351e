#include "frontend/identifiers.h"

#include <strings.h>

#include <algorithm>
#include <array>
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

// roleOf tells the words apart by their first letters.
constexpr std::string_view kRoleInitials = "GgFfMmOo";
static_assert(std::ranges::all_of(kRelations, [](const auto& row) { return row.first[0] == '-'; }));
static_assert(std::string_view(lambda_STRING)[0] == '-');
static_assert(std::ranges::all_of(kRelations,
                                  [](const auto& row) { return row.first.size() > 1; }));
static_assert(std::ranges::all_of(kBlockClosers, [](const auto& row) {
  return kRoleInitials.find(row.first[0]) != kRoleInitials.npos;
}));

std::string_view withoutFontPrefix(std::string_view name) {
  return name.substr(skip_font_prefix(name.data()) - name.data());
}

std::string_view nameWithoutFontPrefix(const sIdentifier* identifier) {
  return withoutFontPrefix(identifier->name());
}

bool equalsNoCase(std::string_view plain, std::string_view name) {
  return plain.size() == name.size() && strncasecmp(plain.data(), name.data(), name.size()) == 0;
}

// Of a name without its font prefix.
std::optional<BlockCloser> closerNamed(std::string_view plain) {
  for (const auto& [name, closer] : kBlockClosers) {
    if (equalsNoCase(plain, name)) return closer;
  }
  return std::nullopt;
}

// Whether a relation has this as its second letter. Few names have one of theirs.
constexpr std::array<bool, 256> kRelationSecondLetters = [] {
  std::array<bool, 256> letters{};
  for (const auto& [relation, kind] : kRelations)
    letters[static_cast<unsigned char>(relation[1])] = true;
  return letters;
}();

std::optional<RelationKind> relationNamed(std::string_view name) {
  if (name.size() < 2 || !kRelationSecondLetters[static_cast<unsigned char>(name[1])]) {
    return std::nullopt;
  }
  for (const auto& [relation, kind] : kRelations) {
    // Their second letters set most names apart before a call compares them whole.
    if (name.size() == relation.size() && name[1] == relation[1] && name == relation) return kind;
  }
  return std::nullopt;
}

}  // namespace

std::optional<BlockCloser> blockCloserOf(const sAnyval* word) {
  const auto* identifier = as<sIdentifier>(word);
  return identifier != nullptr ? closerNamed(nameWithoutFontPrefix(identifier)) : std::nullopt;
}

std::optional<RelationKind> relationKind(const sAnyval* word) {
  const auto* identifier = as<sIdentifier>(word);
  return identifier != nullptr ? relationNamed(identifier->name()) : std::nullopt;
}

// Most words have no role, and their first letter shows it: the relations and the lambda begin with
// '-', which a font prefix never does, and Given and the block closers with one of a few letters.
WordRole roleOf(const sIdentifier* word) {
  const std::string_view name = word->name();
  if (name.starts_with('-')) {
    if (relationNamed(name)) return WordRole::kRelation;
    return name == lambda_STRING ? WordRole::kLambda : WordRole::kPlain;
  }
  const std::string_view plain = name.starts_with('_') ? withoutFontPrefix(name) : name;
  if (plain.empty() || kRoleInitials.find(plain[0]) == kRoleInitials.npos) {
    return WordRole::kPlain;
  }
  if (equalsNoCase(plain, "Given")) return WordRole::kGiven;
  return closerNamed(plain) ? WordRole::kBlockCloser : WordRole::kPlain;
}

bool isWriteFunction(const sAnyval* word) {
  const auto* identifier = as<sIdentifier>(word);
  return identifier != nullptr &&
         std::ranges::count(kWriteFunctions, nameWithoutFontPrefix(identifier)) != 0;
}

}  // namespace rekon
