// A request as the tree that the generated walker reads (see request_walker.g).
//
// The tree is a view: its nodes point into the request, which the caller keeps alive, and it holds
// no value of its own. A list that the walk would only give back, telling the processor nothing, is
// one node of type ANY, an atom that stands for the whole list.
#pragma once

#include <antlr/BaseAST.hpp>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string>

#include "interfaces/server.h"

namespace rekon {

struct AnyvalNode {
  int type;        // One of CRequestWalkerTokenTypes.
  sAnyval* value;  // Null at the root of a request and at the end of a list.
};

// A base for objects whose memory is freed all at once, with their arena.
struct block_allocated {
  static void* operator new(std::size_t size, std::pmr::memory_resource& arena) {
    return arena.allocate(size);
  }
  static void operator delete(void*) {}
};

class AnyvalAST final : public antlr::BaseAST, public block_allocated {
 public:
  explicit AnyvalAST(AnyvalNode node) : node_(node) {}

  sAnyval* value() const { return node_.value; }
  int getType() const override { return node_.type; }
  const char* typeName() const override { return "AnyvalAST"; }

  // Of a node with children, as every list has, and without taking a reference to the child.
  int firstChildType() const { return static_cast<const AnyvalAST*>(down.get())->node_.type; }

  // Link as setFirstChild and setNextSibling do, without their virtual calls and the references
  // that they take and drop again on the way.
  void linkFirstChild(AnyvalAST* child) { down = child; }
  void linkNextSibling(AnyvalAST* sibling) { right = sibling; }

  // The walker builds no trees.
  antlr::RefAST clone() const override { return antlr::nullAST; }
  void initialize(int, const std::string&) override {}
  void initialize(antlr::RefAST) override {}
  void initialize(antlr::RefToken) override {}

 private:
  AnyvalNode node_;
};

// Owns the nodes of one tree, and must outlive every reference to them.
//
// Each node comes with the counter of its references, in the arena too, and that counter keeps one
// reference that is never given up: no count ever falls to zero, so no node is deleted on its own.
// The arena frees them all at once, and runs no destructor, since theirs would only let go of their
// references to each other. A small tree takes nothing from the free store.
class BlockArena {
 public:
  BlockArena() = default;
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  AnyvalAST* make(int type, sAnyval* value = nullptr);

 private:
  static constexpr std::size_t kFirstBlockSize = 2048;

  alignas(std::max_align_t) std::byte first_block_[kFirstBlockSize];
  std::pmr::monotonic_buffer_resource memory_{first_block_, kFirstBlockSize};
};

// Throws PPError for a null part.
AnyvalAST* valueToAST(BlockArena& arena, sAnyval* value);

// Null when the request lacks its content.
AnyvalAST* requestToAST(BlockArena& arena, const srkComputeRequest* request);

// A request whose tree would hold nothing that the walk looks into: its root, when it has one, is
// over atoms only, and a bare list is inert. The walk would give back each part as it is, and its
// root alone decides what the processor is told, so such a request needs neither tree nor walk.
struct FlatRequest {
  int type;  // Of the root: DEF, GLOBDEF, EVAL, PLACEHOLDER, UNIT_MODIFY, or LIST for a bare list.
  std::array<sAnyval*, 2> parts;  // As many as the root has; a bare list is the first.
};

// None for any other request, and for one that lacks its content.
std::optional<FlatRequest> flatRequest(const srkComputeRequest* request);

}  // namespace rekon
