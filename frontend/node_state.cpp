#include "frontend/node_state.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "frontend/node_states.h"
#include "frontend/pp_node.h"
#include "interfaces/built_ins.h"
#include "platform/com/com_ptr.h"
#include "platform/values/failure.h"

namespace rekon {
namespace {

// The room of states of the size of a standard one, which is what nearly every region has. It is
// never given back to the system, and so may serve states that outlive whatever made them.
class StateRoom {
 public:
  static constexpr std::size_t kSize = sizeof(PPNS_Standard);

  void* take() {
    if (free_ != nullptr) return std::exchange(free_, free_->next_free);
    if (used_in_last_ == kPiecesPerBlock) {
      last_ = new Piece[kPiecesPerBlock];
      used_in_last_ = 0;
    }
    return &last_[used_in_last_++];
  }

  void giveBack(void* room) noexcept {
    auto* piece = static_cast<Piece*>(room);
    piece->next_free = free_;
    free_ = piece;
  }

 private:
  union Piece {
    Piece* next_free;
    alignas(PPNS_Standard) std::byte room[kSize];
  };
  static constexpr std::size_t kPiecesPerBlock = 64;

  Piece* free_ = nullptr;
  // The blocks are never freed; each piece that is in use or free keeps its block reachable.
  Piece* last_ = nullptr;
  std::size_t used_in_last_ = kPiecesPerBlock;
};

// Under the address sanitizer every state has memory of its own, so that a use after it has gone
// is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

StateRoom& stateRoom() {
  static StateRoom* const room = new StateRoom;  // Never destroyed, as states may go at any time.
  return *room;
}

}  // namespace

void* PPNodeState::operator new(std::size_t size) {
  if (kPooled && size == StateRoom::kSize) return stateRoom().take();
  return ::operator new(size);
}

void PPNodeState::operator delete(void* room, std::size_t size) noexcept {
  if (kPooled && size == StateRoom::kSize) return stateRoom().giveBack(room);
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
  return index < count_ && requests_[index].handle != kNoCoreHandle;
}

RequestHandle PPNodeState::add(std::size_t index, RequestHandle place) {
  auto& [request, handle] = requests_[index];
  handle = core().add(place, request.get(), node_.handle());
  request = Handle<srkComputeRequest>();
  return handle;
}

void PPNodeState::removeFromCore() {
  core().forget(node_.corePlaces());
  for (auto& [request, handle] : requests()) {
    if (handle != kNoCoreHandle) core().remove(std::exchange(handle, kNoCoreHandle));
  }
}

bool PPNodeState::canTakeOver(const PPNodeState& old) const {
  return kind_ == old.kind_ &&
         std::ranges::count(old.requests(), kNoCoreHandle, &CoreRequest::handle) == 0;
}

void PPNodeState::takeOver(PPNodeState& old) {
  for (std::size_t index = 0; index < count_; ++index) {
    std::swap(requests_[index].handle, old.requests_[index].handle);
  }
  for (auto& [request, handle] : requests()) {
    core().update(handle, request.get());
    request = Handle<srkComputeRequest>();
  }
}

void PPNodeState::unitModify(srkComputeRequest* modification) {
  if (inCore(kMain)) core().update(requests_[kMain].handle, modification);
}

sAnyval* PPNodeState::getValue() { return valueOf(kMain); }

HRESULT PPNodeState::getVariableValueAt(const char* name, sAnyval** out) {
  return variableAt(kMain, name, out);
}

sAnyval* PPNodeState::valueOf(std::size_t index) const {
  sAnyval* value = nullptr;
  if (inCore(index) &&
      core().engine()->getValue(requests_[index].handle, &value) == E_OUTOFMEMORY) {
    throw_gc_alloc_failure();
  }
  return value;
}

HRESULT PPNodeState::variableAt(std::size_t index, const char* name, sAnyval** out) const {
  *out = nullptr;
  if (!inCore(index)) return S_FALSE;
  const auto built_ins = query<IBuiltIn>(core().engine());
  if (!built_ins) return S_FALSE;
  return built_ins->GetVariableValueAt(requests_[index].handle, name, out);
}

}  // namespace rekon
