// Device-independent bitmaps. A DIB is one block: a header, a colour table, then the rows of
// pixels, each padded to a multiple of four bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rekon {

struct BITMAPINFOHEADER {
  std::uint32_t biSize = sizeof(BITMAPINFOHEADER);  // Where the colour table starts.
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // Positive when the bottom row comes first, negative for the top row.
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;  // Only 0, plain pixels, is understood.
  std::uint32_t biSizeImage = 0;    // Bytes of pixels, or 0 when left to be worked out.
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;  // Entries of the colour table, or 0 for as many as the depth has.
  std::uint32_t biClrImportant = 0;
};

// The short header, told apart by its size. Its colours take three bytes instead of four.
struct BITMAPCOREHEADER {
  std::uint32_t bcSize = sizeof(BITMAPCOREHEADER);
  std::uint16_t bcWidth = 0;
  std::uint16_t bcHeight = 0;
  std::uint16_t bcPlanes = 1;
  std::uint16_t bcBitCount = 0;
};

static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPCOREHEADER) == 12);

using Colour = std::uint32_t;  // 0xRRGGBB
constexpr Colour rgb(int red, int green, int blue) { return red << 16 | green << 8 | blue; }
constexpr std::uint8_t red_of(Colour colour) { return colour >> 16; }
constexpr std::uint8_t green_of(Colour colour) { return colour >> 8; }
constexpr std::uint8_t blue_of(Colour colour) { return colour; }

inline constexpr std::size_t kMaxColours = 256;
using Palette = std::array<Colour, kMaxColours>;

// The largest picture that is recorded or played.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// What is needed to make sense of a DIB's pixel bytes.
struct PixelLayout {
  int width;
  int height;
  int depth;  // 1, 4 or 8 bits that index a palette, or 16, 24 or 32 bits of colour.
  bool top_down;

  bool operator==(const PixelLayout&) const = default;

  bool indexed() const { return depth <= 8; }
  std::size_t stride() const { return (static_cast<std::size_t>(width) * depth + 31) / 32 * 4; }
  std::size_t size() const { return stride() * height; }

  // Rows are counted from the top, whichever way they are stored.
  const std::uint8_t* row(const std::uint8_t* bits, int y) const {
    return bits + stride() * (top_down ? y : height - 1 - y);
  }
  Colour colour_at(const std::uint8_t* row, int x, const Palette& palette) const;
};

// A view of a DIB that its caller owns.
struct Dib {
  // Reads the header alone. Nothing for a null block, or one that no plain bitmap could start with.
  static std::optional<Dib> at(const void* block);

  bool has_core_header() const { return header_size == sizeof(BITMAPCOREHEADER); }
  std::size_t colour_size() const { return has_core_header() ? 3 : 4; }
  std::size_t format_size() const { return header_size + colour_count * colour_size(); }
  const std::uint8_t* bits() const { return block + format_size(); }
  Palette palette() const;  // Black beyond the end of the colour table.

  const std::uint8_t* block;
  std::size_t header_size;
  std::size_t colour_count;
  PixelLayout pixels;
};

}  // namespace rekon
