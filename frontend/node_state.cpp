/*
 * Does what all kinds of state share: finds memory for them, and moves their requests into and out
 * of the engine. A slot holds its request only until add or takeOver hands it over; from then on
 * the handle alone stands for it, and kNoCoreHandle marks a slot that the engine does not know.
 * Readings go by that handle, and a slot without one answers null or S_FALSE.
 */
#include "frontend/node_state.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "frontend/node_states.h"
#include "frontend/piece_room.h"
#include "frontend/pp_node.h"
#include "interfaces/built_ins.h"
#include "platform/com/com_ptr.h"
#include "platform/values/failure.h"

namespace rekon {
namespace {

// The room of the states of the size of a standard one, which is what nearly every region has. It
// is never given back to the system, and so may serve states that outlive whatever made them: it
// is never destroyed, as states may go at any time.
PieceRoom<PPNS_Standard>& stateRoom() {
  static auto* const room = new PieceRoom<PPNS_Standard>;
  return *room;
}

}  // namespace

// Nearly every region has one.
static_assert(sizeof(PPNS_Standard) <= 40, "a standard state takes no more than 5 words");

void* PPNodeState::operator new(std::size_t size) {
  if (size == sizeof(PPNS_Standard)) return stateRoom().take();
  return ::operator new(size);
}

// The virtual destructor passes the size of the complete object, so the room goes back to where
// operator new took it from.
void PPNodeState::operator delete(void* room, std::size_t size) noexcept {
  if (size == sizeof(PPNS_Standard)) return stateRoom().giveBack(room);
  ::operator delete(room, size);
}

CoreList& PPNodeState::core() const { return node_.core(); }

Reach PPNodeState::reach() const {
  switch (kind_) {
    case StateKind::kGiven:
      return Reach::kBothWays;
    case StateKind::kFind:
      return Reach::kForward;
    case StateKind::kConstraint:
      return Reach::kBlockClose;
    default:
      return Reach::kNone;
  }
}

bool PPNodeState::inCore(std::size_t index) const {
  return index < count_ && requests()[index].handle != kNoCoreHandle;
}

RequestHandle PPNodeState::add(std::size_t index, RequestHandle place) {
  auto& [request, handle] = requests()[index];
  handle = core().add(place, request.get(), node_.handle());
  request = Handle<srkComputeRequest>();
  return handle;
}

void PPNodeState::removeFromCore() {
  core().forget(node_.corePlaces());
  for (auto& [request, handle] : requests()) {
    // The handle is cleared before the engine is called, so the slot never names a request that is
    // being removed.
    if (handle != kNoCoreHandle) core().remove(std::exchange(handle, kNoCoreHandle));
  }
}

// The same kind means the same number of requests, and each old one must be in the engine. A kind
// without requests passes on its kind alone.
bool PPNodeState::canTakeOver(const PPNodeState& old) const {
  return kind_ == old.kind_ &&
         std::ranges::count(old.requests(), kNoCoreHandle, &CoreRequest::handle) == 0;
}

void PPNodeState::takeOver(PPNodeState& old) {
  // All handles change owner before the first update, so if an update throws, this state already
  // has every one of them.
  for (std::size_t index = 0; index < count_; ++index) {
    std::swap(requests()[index].handle, old.requests()[index].handle);
  }
  for (auto& [request, handle] : requests()) {
    core().update(handle, request.get());
    request = Handle<srkComputeRequest>();
  }
}

void PPNodeState::unitModify(srkComputeRequest* modification) {
  if (inCore(kMain)) core().update(requests()[kMain].handle, modification);
}

sAnyval* PPNodeState::getValue() { return valueOf(kMain); }

HRESULT PPNodeState::getVariableValueAt(const char* name, sAnyval** out) {
  return variableAt(kMain, name, out);
}

sAnyval* PPNodeState::valueOf(std::size_t index) const {
  sAnyval* value = nullptr;
  // Only running out of memory is thrown. After any other failure the answer is what the engine
  // left in `value`, which starts as null.
  if (inCore(index) &&
      core().engine()->getValue(requests()[index].handle, &value) == E_OUTOFMEMORY) {
    throw_gc_alloc_failure();
  }
  return value;
}

HRESULT PPNodeState::variableAt(std::size_t index, const char* name, sAnyval** out) const {
  *out = nullptr;
  if (!inCore(index)) return S_FALSE;
  const auto built_ins = query<IBuiltIn>(core().engine());
  if (!built_ins) return S_FALSE;
  return built_ins->GetVariableValueAt(requests()[index].handle, name, out);
}

}  // namespace rekon
