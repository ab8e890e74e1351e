/*
 * Turns a raw block of bytes into a checked view of a bitmap and reads colours out of it. Dib::at
 * brings both kinds of header into one form, refuses what the rest could not handle, and works out
 * how many colours precede the pixels. The palette and colour_at then rely on those checks and
 * repeat none of them.
 */
#include "platform/video/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rekon {
namespace {

constexpr std::array kDepths{1, 4, 8, 16, 24, 32};
constexpr std::uint32_t kLongestHeader = 124;

// A block need not be aligned.
template <typename T>
T load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

std::optional<BITMAPINFOHEADER> read_header(const void* block) {
  const auto size = load<std::uint32_t>(block);
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto core = load<BITMAPCOREHEADER>(block);
    return BITMAPINFOHEADER{.biSize = size,
                            .biWidth = core.bcWidth,
                            .biHeight = core.bcHeight,
                            .biBitCount = core.bcBitCount};
  }
  if (size < sizeof(BITMAPINFOHEADER) || size > kLongestHeader) return std::nullopt;
  return load<BITMAPINFOHEADER>(block);
}

Colour load_blue_green_red(const std::uint8_t* bytes) { return rgb(bytes[2], bytes[1], bytes[0]); }

}  // namespace

Colour PixelLayout::colour_at(const std::uint8_t* row, int x, const Palette& palette) const {
  const std::size_t bit = static_cast<std::size_t>(x) * depth;
  const std::uint8_t* pixel = row + bit / 8;
  // The leftmost pixel sits in the highest bits of a byte. At depth 4, x = 3 gives bit 12, so byte
  // 1 and a shift of 8 - 4 - 4 = 0, which picks the low half.
  if (indexed()) return palette[*pixel >> (8 - depth - bit % 8) & ((1 << depth) - 1)];
  if (depth > 16) return load_blue_green_red(pixel);
  const auto five_bits = [packed = load<std::uint16_t>(pixel)](int shift) {
    // Stretches 0..31 over 0..255, so that 31 becomes 255 and 16 becomes 131.
    return (packed >> shift & 31) * 255 / 31;
  };
  return rgb(five_bits(10), five_bits(5), five_bits(0));
}

std::optional<Dib> Dib::at(const void* block) {
  const auto header = block ? read_header(block) : std::nullopt;
  if (!header || header->biCompression != 0) return std::nullopt;
  if (std::ranges::count(kDepths, header->biBitCount) == 0) return std::nullopt;
  // Widened first, because the lowest 32-bit height has no positive counterpart in 32 bits. The
  // product below is 64 bits wide for the same reason.
  const std::int64_t height = std::abs(std::int64_t{header->biHeight});
  if (header->biWidth <= 0 || height == 0 || header->biWidth * height > kMaxPixels) {
    return std::nullopt;
  }

  const PixelLayout pixels{header->biWidth, static_cast<int>(height), header->biBitCount,
                           header->biHeight < 0};
  if (header->biSizeImage != 0 && header->biSizeImage < pixels.size()) return std::nullopt;
  // Deeper pixels may carry a table too, which must be counted for bits() to skip it. A core
  // header leaves the count at 0, so at 8 bits its pixels start at 12 + 256 * 3 = 780.
  std::size_t colour_count = header->biClrUsed;
  if (pixels.indexed()) {
    if (colour_count > kMaxColours) return std::nullopt;
    if (colour_count == 0) colour_count = std::size_t{1} << pixels.depth;
  }
  return Dib{static_cast<const std::uint8_t*>(block), header->biSize, colour_count, pixels};
}

Palette Dib::palette() const {
  Palette palette{};
  for (std::size_t i = 0; i < std::min(colour_count, kMaxColours); ++i) {
    palette[i] = load_blue_green_red(block + header_size + i * colour_size());
  }
  return palette;
}

}  // namespace rekon
