// The stack that holds frames and argument lists.
#pragma once

#include <cstddef>
#include <span>

#include "interfaces/collector.h"

namespace rekon {

// Evaluators nest strictly, so they all share one region, which is mapped once for the process and
// grows downwards. While any ValueStack object lives, the part in use is a root of the collector.
class ValueStack {
 public:
  static constexpr std::size_t kBytes = 32 << 20;

  // When the region cannot be mapped, the stack has no room.
  explicit ValueStack(IGarbageCollector* collector);
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;
  ~ValueStack();

  static bool HasRoom(std::size_t bytes) {
    return bytes <= static_cast<std::size_t>(top() - limit_);
  }
  // The new top. The caller has made sure of the room; the memory is not cleared.
  static void* Push(std::size_t bytes) { return top_ = top() - bytes; }
  static void Pop(std::size_t bytes) { top_ = top() + bytes; }

  // Takes back, when it ends, whatever has been pushed since it began.
  class Scope {
   public:
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { top_ = saved_; }

    // Throws the text "stack overflow" when there is no room.
    void* Take(std::size_t bytes) {
      if (!HasRoom(bytes)) throw "stack overflow";
      return Push(bytes);
    }
    template <class T>
    std::span<T> TakeArray(std::size_t count) {
      return {static_cast<T*>(Take(count * sizeof(T))), count};
    }

   private:
    void* saved_ = top_;
  };

 private:
  static std::byte* top() { return static_cast<std::byte*>(top_); }

  static inline std::byte* limit_ = nullptr;
  static inline void* top_ = nullptr;
  static inline void* end_ = nullptr;
  static inline int users_ = 0;
};

}  // namespace rekon
