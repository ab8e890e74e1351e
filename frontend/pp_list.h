// The document: the host's regions in order, under the front end's own handles.
//
// A sink may call back from any event. So that it never meets a document that is half edited, the
// events of an edit are held until the edit is whole, and go out in order before the call returns.
// The events of a computation go out at once: an edit made from one of them is carried out here,
// and the engine defers its own part.
//
// An edit that runs out of memory answers E_OUTOFMEMORY: a new region is not added, and an updated
// one keeps its old request or has the new one. What the engine holds can then no longer be
// trusted, so every region is stale, and the document is sent afresh before the next value is
// computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "frontend/piece_room.h"
#include "frontend/pp_node.h"
#include "platform/com/connection_point.h"
#include "support/handle_table.h"

namespace rekon {

// The requests that the nodes keep, in one block that the collector scans as a root. A node holds a
// slot of it, which costs the collector neither an object of its own nor a root to scan apart, as a
// root for each node would.
class RequestSlots {
 public:
  RequestSlots() = default;
  RequestSlots(const RequestSlots&) = delete;
  RequestSlots& operator=(const RequestSlots&) = delete;
  ~RequestSlots();

  // An empty slot. Throws std::bad_alloc when there is no room for it.
  std::uint32_t take();
  // Empties the slot for a later taker. It never fails, so a node can give its slot back as it
  // goes.
  void giveBack(std::uint32_t slot) noexcept;
  srkComputeRequest*& operator[](std::uint32_t slot) { return slots_[slot]; }

 private:
  void grow();

  srkComputeRequest** slots_ = nullptr;
  std::uint32_t used_ = 0;  // Every slot below it has been taken once.
  std::uint32_t capacity_ = 0;
  std::vector<std::uint32_t> free_;
};

class PPList : public OrdList {
 public:
  // Events go to the latest sink of `events`.
  explicit PPList(EventSource<IRekonClient>& events) : events_(events) {}

  // Both outlive the nodes.
  void attach(IRekonServer* engine, IovAllocator* alloc);

  // These take front handles. A null request is an empty region. A handle that names no node
  // changes nothing and stores nothing; only `add` fails for it, unless the list is empty.
  HRESULT add(PPNode::Side side, RequestHandle h, srkComputeRequest* request, RequestHandle* added);
  HRESULT remove(RequestHandle h, RequestHandle* previous);
  HRESULT update(RequestHandle h, srkComputeRequest* request);
  HRESULT getValue(RequestHandle h, sAnyval** out);
  HRESULT getVariableValueAt(RequestHandle h, const char* name, sAnyval** out);
  void clear();

  // These take engine handles, and drop the event when no node owns that request.
  void relayNotifyChanged(RequestHandle core_handle, int status);
  void relayNotifyError(RequestHandle core_handle, sCons* location, sCons* error);
  void relayContinuingAction(RequestHandle core_handle, int may_interrupt);

  // For the nodes.
  void notifyChanged(RequestHandle h, int status);
  RequestHandle nextFreeHandle();
  IovAllocator* allocator() const { return alloc_; }
  CoreList& core() { return core_; }
  RequestSlots& requestSlots() { return request_slots_; }
  // Few regions have a unit modification, so theirs are kept apart, by node.
  srkComputeRequest* unitModification(const PPNode& node) const;
  void setUnitModification(const PPNode& node, srkComputeRequest* modification);
  void forgetUnitModification(const PPNode& node) { unit_modifications_.erase(&node); }

 private:
  static constexpr RequestHandle kFirstHandle = 1000;

  // Held events of one status, for handles that follow one another upwards or downwards. A change
  // near the top of a long document makes every region below it stale in turn, and then one run
  // holds all their events.
  struct HeldRun {
    RequestHandle first;
    int status;
    // The number of events, made negative for a run of two or more that goes downwards.
    std::int32_t length;

    // Takes the event of `h` as the next of the run when it is, and answers whether it did.
    bool extend(RequestHandle h);
  };

  PPNode* findByHandle(RequestHandle h) const;
  // Calls `send(IRekonClient*)` for the sink to tell about `h`, unless there is none or the node
  // has gone.
  template <class Send>
  void tell(RequestHandle h, Send send);
  [[gnu::noinline]] void tellChanged(RequestHandle h, int status);
  [[gnu::noinline]] void holdGrowing(RequestHandle h, int status);

  template <class Change>
  HRESULT edit(Change change);
  void announceAll();
  bool mend();  // False when the document is still torn.
  void updateNode(PPNode& node, srkComputeRequest* request);
  void reprocessNeighbours(PPNode* above, PPNode* below, Reach reach);
  void reprocessFollowing(PPNode* first, Reach reach);
  void reprocessPreceding(PPNode* first);

  EventSource<IRekonClient>& events_;
  IovAllocator* alloc_ = nullptr;
  CoreList core_{&PPNode::ofPlaces};
  // Both outlive the nodes, which keep their requests in them.
  RequestSlots request_slots_;
  std::unordered_map<const PPNode*, Handle<srkComputeRequest>> unit_modifications_;
  // Destroys a node, and gives its room back to its list.
  struct NodeDeleter {
    void operator()(PPNode* node) const noexcept;
  };

  PieceRoom<PPNode> node_room_;  // It outlives the nodes.
  HandleTable<RequestHandle, std::unique_ptr<PPNode, NodeDeleter>> nodes_;
  RequestHandle next_handle_ = kFirstHandle;
  std::vector<HeldRun>* held_events_ = nullptr;  // Set during an edit.
  bool torn_ = false;                            // An edit has broken off halfway.
  // The room of an earlier edit's events, for the next edit: an edit of a long document may hold
  // an event for each region, and would otherwise grow its list anew every time.
  std::vector<HeldRun> spare_events_;
};

}  // namespace rekon
