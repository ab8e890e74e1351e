// What the front end has made of one version of a region, and the engine requests that stand for
// it. A state never changes its meaning: every re-processing makes a new one.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "frontend/core_list.h"
#include "frontend/state_kind.h"
#include "platform/collector/handles.h"

namespace rekon {

class PPNode;

// The neighbours that are re-processed when a state comes or goes. Each includes the ones before.
enum class Reach {
  kNone,
  kBlockClose,  // The region that closes the block.
  kForward,     // Every region below, to where the next block opens or closes.
  kBothWays,    // And likewise every region above.
};

class PPNodeState {
 public:
  virtual ~PPNodeState() = default;

  StateKind kind() const { return kind_; }
  Reach reach() const;

  // Puts the requests into the engine, at the node's place.
  virtual void addToCore() {}
  void removeFromCore();

  // Whether the engine requests of `old` can serve this state.
  bool canTakeOver(const PPNodeState& old) const;
  // Adopts them, and updates them in place.
  void takeOver(PPNodeState& old);

  void unitModify(srkComputeRequest* modification);

  // These two run computations, whose events may replace this state or remove its node. Their
  // caller keeps the state alive, and they do not touch the node once the engine has been asked.
  virtual sAnyval* getValue();
  virtual HRESULT getVariableValueAt(const char* name, sAnyval** out);

 protected:
  // Every state with requests has its main one first.
  static constexpr std::size_t kMain = 0;

  PPNodeState(StateKind kind, PPNode& node, std::initializer_list<srkComputeRequest*> requests);

  // Adds request `index` after `place`, and answers its engine handle.
  RequestHandle add(std::size_t index, RequestHandle place);
  // What the engine answers at request `index`; null while it does not have that request.
  sAnyval* valueOf(std::size_t index) const;
  HRESULT variableAt(std::size_t index, const char* name, sAnyval** out) const;

  // The node's list of engine requests. A state with requests in the engine asks for it, and has
  // its node then: the node takes them out before it goes.
  CoreList& core() const;

  PPNode& node_;

 private:
  struct CoreRequest {
    Handle<srkComputeRequest> request;  // Until the engine has it.
    RequestHandle handle = kNoCoreHandle;
  };

  // As many as a state of any kind has. They lie in the state itself, which is one object fewer
  // to reach for each region whose value is asked.
  static constexpr std::size_t kMostRequests = 3;

  bool inCore(std::size_t index) const;
  std::span<CoreRequest> requests() { return {requests_.data(), count_}; }
  std::span<const CoreRequest> requests() const { return {requests_.data(), count_}; }

  // The small fields come last, where a derived state's own small fields can join them.
  std::array<CoreRequest, kMostRequests> requests_;
  const StateKind kind_;
  std::uint8_t count_ = 0;
};

}  // namespace rekon
