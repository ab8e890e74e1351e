// Short lists of names that are known when the program is compiled.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/values/names.h"

namespace rekon {

// Names that many others are tried against. Few names have the length of any name in the list, so
// a bit for each length refuses most of them before a text is compared.
template <std::size_t N>
class FixedNames {
 public:
  constexpr explicit FixedNames(const std::array<std::string_view, N>& names) : names_(names) {
    for (const std::string_view name : names_) lengths_ |= length_bit(name.size());
  }

  constexpr bool contains(std::string_view name) const {
    return (lengths_ & length_bit(name.size())) != 0 &&
           std::ranges::find(names_, name) != names_.end();
  }

  constexpr std::span<const std::string_view> names() const { return names_; }

 private:
  // The longest lengths share the last bit.
  static constexpr std::uint64_t length_bit(std::size_t length) {
    return std::uint64_t{1} << std::min<std::size_t>(length, 63);
  }

  std::array<std::string_view, N> names_;
  std::uint64_t lengths_ = 0;
};

// The names that the source compiler gives a meaning of its own before it looks them up.
inline constexpr FixedNames kSpecialNames(
    std::to_array<std::string_view>({not_available_STRING, placeholder_STRING, static_env_STRING,
                                     dotdot_STRING, BREAK_STRING, continue_STRING}));

}  // namespace rekon
