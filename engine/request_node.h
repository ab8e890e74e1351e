// One request of the worksheet, as a position of the action table.
#pragma once

#include <array>

#include "engine/action_chain_table.h"
#include "engine/environments.h"
#include "interfaces/server.h"
#include "support/ord_list.h"

namespace rekon {

class CCoreComputeEng;

// A node with a unit has a mirror: a request of its own, just above it, that evaluates the unit.
class RKNode final : public OrdListNode, public Position {
 public:
  RKNode(CCoreComputeEng& owner, OrdList* list, RequestHandle handle)
      : OrdListNode(list), owner_(owner), handle_(handle) {
    order_key_ = &key;
  }

  RequestHandle handle() const { return handle_; }
  RKNode* previous_node() const { return static_cast<RKNode*>(prev); }

  // The mirror of this node, and the node whose mirror this is. Either may be null.
  RKNode* unit_mirror() const;
  RKNode* mirrored() const;

  // Replaces the request, or with a _unit_modify its unit. Null leaves nothing posted.
  void SetRequest(srkComputeRequest* request);

  // The value with the node's unit divided out. Both send events, so the caller keeps the node
  // alive. GetValue answers null rather than compute the node, and while its unit is pending.
  sAnyval* GetValue();
  sAnyval* ValueWithoutUnits();

  // What the steps posted here look their names up in, made when the first of them runs.
  rekon::Environment* view();

  bool Precedes(const Position* other) const override;
  void BeginUse() override;
  rekon::Environment* Environment() override;
  void EndUse() override;
  Position* Previous() const override { return previous_node(); }
  Position* Next() const override { return static_cast<RKNode*>(next); }
  void Invalidated() override;
  bool IsBuiltIn() const override;

  bool removed = false;  // Its removal is queued, so it sends no more events.

 private:
  // What a request posts: its actions stay on the machine stack, where the collector sees them.
  struct Postings {
    std::array<ActionChainTable::Posting, 2> items;
    int count = 0;
  };

  void SetUnit(sAnyval* unit);
  void SetDefinition(sAnyval* expression, Postings& postings);
  // Posts the actions of a definition of `lhs` as `rhs`, and with `has_twin` its symbolic twin.
  void PostDefinition(Postings& postings, sAnyval* lhs, sAnyval* rhs, bool has_twin, bool optimize);
  void PostAction(Postings& postings, sAnyval* lhs, sAnyval* rhs, bool front, bool optimize);
  sAnyval* UnitValue();

  // Whether the view below has been made. It and the count share a word with `removed`, which
  // comes just before them.
  bool has_view_ = false;
  int use_count_ = 0;
  CCoreComputeEng& owner_;
  const RequestHandle handle_;
  RequestHandle unit_mirror_ = kNoRequest;
  RequestHandle mirrored_ = kNoRequest;
  // Here, rather than in a block of its own, since every lookup of a step goes through it just
  // after the step has used the node. What it refers to, the engine keeps alive. It is a plain
  // member, which takes less room in the node's block than an optional one would, and stays empty
  // until the first step asks for it.
  PositionalEnv view_{nullptr, this, nullptr};
};

}  // namespace rekon
