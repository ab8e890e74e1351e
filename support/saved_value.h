#pragma once

#include <type_traits>
#include <utility>

namespace rekon {

// Gives a variable its present value back when the scope is left, by whatever way.
template <class T>
class [[nodiscard]] SavedValue {
 public:
  explicit SavedValue(T& variable) : variable_(variable), saved_(variable) {}
  // Also sets the variable to `meanwhile`.
  SavedValue(T& variable, std::type_identity_t<T> meanwhile)
      : variable_(variable), saved_(std::exchange(variable, meanwhile)) {}
  ~SavedValue() { variable_ = saved_; }

  SavedValue(const SavedValue&) = delete;
  SavedValue& operator=(const SavedValue&) = delete;

 private:
  T& variable_;
  T saved_;
};

}  // namespace rekon
