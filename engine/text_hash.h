// The hash by which the engine's tables of names find a name's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rekon {

// Names are short, and each lookup hashes one in more than one table, so the hash is made in
// place, a byte at a time, rather than by a call. Its last step folds the high bits into the low
// ones, which are those that pick a slot.
inline std::size_t text_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace rekon
