// The hash by which the tables of names, and of the texts that values share, find a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace rekon {
namespace text_hash_detail {

inline std::uint64_t load64(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
}

inline std::uint64_t load32(const char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
}

inline std::uint64_t mix(std::uint64_t hash) {
  hash *= 0x9e3779b97f4a7c15u;
  return hash ^ (hash >> 32);
}

}  // namespace text_hash_detail

// Names are short, and each lookup hashes one in more than one table, so the hash is made in
// place, from whole words of the text rather than byte by byte: a text of 4 to 16 bytes takes one
// load or two, which may overlap. The length goes in first, so that overlapping words tell texts
// of different lengths apart.
inline std::size_t text_hash(std::string_view text) {
  using namespace text_hash_detail;
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::uint64_t hash = mix(size + 1);
  if (size >= 8) {
    for (std::size_t k = 0; k + 8 < size; k += 8) hash = mix(hash ^ load64(bytes + k));
    hash = mix(hash ^ load64(bytes + size - 8));
  } else if (size >= 4) {
    hash = mix(hash ^ (load32(bytes) | load32(bytes + size - 4) << 32));
  } else if (size > 0) {
    const auto byte = [&](std::size_t k) {
      return std::uint64_t{static_cast<unsigned char>(bytes[k])};
    };
    hash = mix(hash ^ (byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16));
  }
  // The tables take the low bits, which the steps above leave poorly mixed.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53u;
  return static_cast<std::size_t>(hash ^ (hash >> 33));
}

// Whether two texts are the same. Names are short, and a search compares a text only once the
// hashes agree, so the two are nearly always the same: a text of up to 16 bytes is compared in
// place, by one or two words from either end, which may overlap, with no call to a library. A step
// that looks for a name among its recent reads compares the same way.
[[gnu::always_inline]] inline bool same_text(std::string_view a, std::string_view b) {
  using namespace text_hash_detail;
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  const char* const x = a.data();
  const char* const y = b.data();
  if (size >= 8) {
    if (size > 16) return std::memcmp(x, y, size) == 0;
    return load64(x) == load64(y) && load64(x + size - 8) == load64(y + size - 8);
  }
  if (size >= 4) {
    return load32(x) == load32(y) && load32(x + size - 4) == load32(y + size - 4);
  }
  for (std::size_t k = 0; k < size; ++k) {
    if (x[k] != y[k]) return false;
  }
  return true;
}

}  // namespace rekon
