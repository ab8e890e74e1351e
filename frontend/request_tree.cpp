#include "frontend/request_tree.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>

#include "CRequestWalkerTokenTypes.hpp"
#include "frontend/identifiers.h"
#include "frontend/pp_error.h"
#include "frontend/syntax.h"
#include "platform/values/machine_stack.h"

namespace rekon {
namespace {

using Token = CRequestWalkerTokenTypes;

// What a list is to the form around it. Only in a call does the first element have a special role.
enum class ListRole { kCall, kOperands, kBindings };

ListRole roleOfElement(sList* list, ListRole role, int index) {
  if (role != ListRole::kCall) {
    return role == ListRole::kBindings ? ListRole::kOperands : ListRole::kCall;
  }
  const sAnyval* head = headOf(list);
  if (index == 1 && is_named(head, let_STRING)) return ListRole::kBindings;
  if (index == 1 && is_named(head, sequence_STRING)) return ListRole::kOperands;
  if (index == 2 && is_named(head, subscript_STRING)) return ListRole::kOperands;
  return ListRole::kCall;
}

int atomType(const sAnyval* value) {
  const auto* identifier = as<sIdentifier>(value);
  if (identifier == nullptr) return is<sComplex>(value) ? Token::COMPLEX : Token::ANY;
  switch (roleOf(identifier)) {
    case WordRole::kGiven:
      return Token::GIVEN;
    case WordRole::kRelation:
      return Token::BOOL_OP;
    case WordRole::kBlockCloser:
      return Token::BLOCK_CLOSE;
    case WordRole::kLambda:
      return Token::LAMBDA;
    case WordRole::kPlain:
      break;
  }
  return Token::ID;
}

// Appends in constant time, which the run time's own addChild does not.
class Children {
 public:
  explicit Children(AnyvalAST* parent) : parent_(parent) {}

  void append(AnyvalAST* child) {
    last_ != nullptr ? last_->linkNextSibling(child) : parent_->linkFirstChild(child);
    last_ = child;
  }

 private:
  AnyvalAST* parent_;
  AnyvalAST* last_ = nullptr;
};

// How many lists deep, counted from the root of the request, a list may reach and still be
// handed to the walker whole. It keeps the walk over a deep request as deep as its tree.
constexpr int kInertDepth = 32;

// Whether the walk over the tree of `list`, at `depth`, would give back `list` itself and tell the
// processor nothing: that is so when none of its lists begins with a word that has a role. Such a
// list is walked as an atom, which it stands for just as well, and its tree is never built.
bool isInert(sList* list, ListRole role, int depth) {
  if (depth > kInertDepth) return false;
  int index = 0;
  for (sAnyval* element : elements(list->_list)) {
    if (element == nullptr) return false;  // Its tree would be refused.
    if (auto* inner = as<sList>(element)) {
      if (!isInert(inner, roleOfElement(list, role, index), depth + 1)) return false;
    } else if (index == 0 && role == ListRole::kCall) {
      const auto* head = as<sIdentifier>(element);
      if (head != nullptr && roleOf(head) != WordRole::kPlain) return false;
    }
    ++index;
  }
  return true;
}

AnyvalAST* treeOf(BlockArena& arena, sAnyval* value, ListRole role, int depth);

// The tree of an element of a list, or of a part of a request, at `depth`.
AnyvalAST* elementTree(BlockArena& arena, sAnyval* value, ListRole role, int depth) {
  auto* list = as<sList>(value);
  if (list != nullptr && isInert(list, role, depth)) return arena.make(Token::ANY, list);
  return treeOf(arena, value, role, depth);
}

AnyvalAST* treeOf(BlockArena& arena, sAnyval* value, ListRole role, int depth) {
  check_machine_stack();
  if (value == nullptr) throw PPError("PPnullPtr");
  auto* list = as<sList>(value);
  if (list == nullptr) return arena.make(atomType(value), value);

  AnyvalAST* root = arena.make(Token::LIST, list);
  Children children(root);
  int index = 0;
  for (sAnyval* element : elements(list->_list)) {
    const bool plain_name = role != ListRole::kCall && is<sIdentifier>(element);
    children.append(plain_name
                        ? arena.make(Token::ID, element)
                        : elementTree(arena, element, roleOfElement(list, role, index), depth + 1));
    ++index;
  }
  children.append(arena.make(Token::NULL_NODE));
  return root;
}

// The root of the tree of a request, and the parts under it. A bare form has no root of its own:
// its tree is that of the form, which is the one part.
struct Root {
  static constexpr int kBare = 0;  // No token is 0.

  int type;
  std::array<sAnyval*, 2> parts{};
  std::size_t count = 0;

  std::span<sAnyval* const> elements() const { return {parts.data(), count}; }
};

Root regionRoot(sAnyval* form) {
  if (const auto parts = elementsOf<3>(form)) {
    const auto [head, lhs, rhs] = *parts;
    if (is_named(head, define_STRING)) return {Token::DEF, {lhs, rhs}, 2};
    if (is_named(head, GLOBEQ_STRING)) return {Token::GLOBDEF, {lhs, rhs}, 2};
  } else if (const auto parts = elementsOf<2>(form)) {
    const auto [head, expression] = *parts;
    if (is_named(head, EVAL_STRING)) return {Token::EVAL, {expression}, 1};
  }
  return {Root::kBare, {form}, 1};
}

// None when the request lacks its content.
std::optional<Root> rootOf(const srkComputeRequest* request) {
  switch (request->_compute_request_type) {
    case _Eval:
      if (request->_anyval == nullptr) return std::nullopt;
      return regionRoot(request->_anyval);
    case _Define:
      if (request->_defn == nullptr) return std::nullopt;
      return Root{Token::DEF, {request->_defn->_lhs, request->_defn->_source_value}, 2};
    case _unit_modify:
      if (request->_unit_value == nullptr) return std::nullopt;
      return Root{Token::UNIT_MODIFY};
    case _Placeholder:
      return Root{Token::PLACEHOLDER};
  }
  return std::nullopt;
}

// Whether the tree of a part under the root is a single atom, which the walk gives back as it is.
bool isAtomPart(sAnyval* part) {
  auto* list = as<sList>(part);
  return list != nullptr ? isInert(list, ListRole::kCall, 1) : part != nullptr;
}

}  // namespace

// A node and its counter, which it comes with, take one piece of the arena.
struct CountedNode {
  explicit CountedNode(AnyvalNode value) : node(value) {}

  AnyvalAST node;
  antlr::ASTRef counter{&node};
};

AnyvalAST* BlockArena::make(int type, sAnyval* value) {
  void* room = memory_.allocate(sizeof(CountedNode), alignof(CountedNode));
  return &(new (room) CountedNode({type, value}))->node;
}

AnyvalAST* valueToAST(BlockArena& arena, sAnyval* value) {
  return treeOf(arena, value, ListRole::kCall, 0);
}

AnyvalAST* requestToAST(BlockArena& arena, const srkComputeRequest* request) {
  const auto root = rootOf(request);
  if (!root) return nullptr;
  if (root->type == Root::kBare) return valueToAST(arena, root->parts[0]);
  AnyvalAST* tree = arena.make(root->type);
  Children children(tree);
  for (sAnyval* part : root->elements()) {
    children.append(elementTree(arena, part, ListRole::kCall, 1));
  }
  return tree;
}

std::optional<FlatRequest> flatRequest(const srkComputeRequest* request) {
  const auto root = rootOf(request);
  if (!root) return std::nullopt;
  if (root->type == Root::kBare) {
    auto* list = as<sList>(root->parts[0]);
    if (list == nullptr || !isInert(list, ListRole::kCall, 0)) return std::nullopt;
    return FlatRequest{Token::LIST, root->parts};
  }
  if (!std::ranges::all_of(root->elements(), isAtomPart)) return std::nullopt;
  return FlatRequest{root->type, root->parts};
}

}  // namespace rekon
