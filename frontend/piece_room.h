// Room for objects of one type, taken from blocks of a few dozen: a document is mostly built region
// by region, and the room of an object that goes serves the next one. The blocks go only with the
// room itself.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace rekon {

template <class T>
class PieceRoom {
 public:
  PieceRoom() = default;
  PieceRoom(const PieceRoom&) = delete;
  PieceRoom& operator=(const PieceRoom&) = delete;

  // Room for one T. Throws std::bad_alloc when there is none.
  void* take() {
    if constexpr (kOwnMemoryEach) {
      return ::operator new(sizeof(T));
    } else {
      if (free_ != nullptr) return std::exchange(free_, free_->next_free);
      if (used_in_last_ == kPiecesPerBlock) {
        blocks_.push_back(std::make_unique_for_overwrite<Piece[]>(kPiecesPerBlock));
        used_in_last_ = 0;
      }
      return &blocks_.back()[used_in_last_++];
    }
  }

  void giveBack(void* room) noexcept {
    if constexpr (kOwnMemoryEach) {
      ::operator delete(room, sizeof(T));
    } else {
      auto* piece = static_cast<Piece*>(room);
      piece->next_free = free_;
      free_ = piece;
    }
  }

 private:
  // Under the address sanitizer every object has memory of its own, so that a use after it has
  // gone is caught.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kOwnMemoryEach = true;
#else
  static constexpr bool kOwnMemoryEach = false;
#endif

  union Piece {
    Piece* next_free;
    alignas(T) std::byte room[sizeof(T)];
  };
  static constexpr std::size_t kPiecesPerBlock = 64;

  Piece* free_ = nullptr;
  std::vector<std::unique_ptr<Piece[]>> blocks_;
  std::size_t used_in_last_ = kPiecesPerBlock;  // Of the pieces of the last block.
};

}  // namespace rekon
