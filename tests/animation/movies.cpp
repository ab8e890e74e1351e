/*
 * Builds device-independent bitmaps together with the pixels they should show, and sets up and
 * clears the recorder around each test. Compressor settings and dialogs outlive a test, so SetUp
 * chooses them and TearDown restores them.
 */
#include "tests/animation/movies.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

namespace rekon {
namespace {

// Black and white in each channel only, which is what 16 bits hold exactly.
Colour pure_colour(int n) { return rgb(n & 1 ? 255 : 0, n & 2 ? 255 : 0, n & 4 ? 255 : 0); }

Colour mixed_colour(int n, int tint) {
  return rgb((n * 37 + tint * 90 + 200) % 256, (n * 101 + tint * 150) % 256, (n * 59 + 80) % 256);
}

void append(std::vector<std::uint8_t>& block, const void* bytes, int count) {
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  block.insert(block.end(), first, first + count);
}

}  // namespace

Bitmap::Bitmap(const Shape& shape, int phase, int tint) {
  const auto depth = static_cast<std::uint16_t>(shape.depth);
  if (shape.core) {
    const BITMAPCOREHEADER header{.bcWidth = static_cast<std::uint16_t>(shape.width),
                                  .bcHeight = static_cast<std::uint16_t>(shape.height),
                                  .bcBitCount = depth};
    append(block, &header, sizeof header);
  } else {
    const BITMAPINFOHEADER header{.biWidth = shape.width,
                                  .biHeight = shape.height,
                                  .biBitCount = depth,
                                  .biClrUsed = static_cast<std::uint32_t>(shape.colours)};
    append(block, &header, sizeof header);
  }
  // Without a stated count, 8 bits get 1 << 8 = 256 entries and deeper bitmaps get none.
  const int table = shape.colours || depth > 8 ? shape.colours : 1 << depth;
  for (int n = 0; n < table; ++n) {
    const Colour colour = mixed_colour(n, tint);
    append(block, &colour, shape.core ? 3 : 4);
  }

  const int height = std::abs(shape.height);
  // Rows are padded to four bytes: 37 pixels of 1 bit take (37 + 31) / 32 * 4 = 8.
  const int stride = (shape.width * depth + 31) / 32 * 4;
  std::vector<std::uint8_t> bits(stride * height);
  for (int y = 0; y < height; ++y) {
    // With a positive height the bottom row is stored first, so y = 0 goes to the last row.
    std::uint8_t* row = &bits[stride * (shape.height < 0 ? y : height - 1 - y)];
    for (int x = 0; x < shape.width; ++x) {
      const int n = (x / 2 + y / 4 * 75 + phase) % (depth > 8 ? 256 : table);
      pixels.push_back(depth == 16 ? pure_colour(n) : mixed_colour(n, tint));
      if (depth <= 8) {
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        row[x * depth / 8] |= n << (8 - depth - x * depth % 8);
      } else {
        // Five bits a channel, to match pure_colour: n = 6 gives 0x3E0 + 0x1F, full green and
        // blue.
        const Colour stored =
            depth > 16 ? pixels.back() : (n & 1) * 0x7C00 + (n & 2) * 0x1F0 + (n & 4) / 4 * 0x1F;
        std::memcpy(row + x * depth / 8, &stored, depth / 8);
      }
    }
  }
  append(block, bits.data(), bits.size());
  block.shrink_to_fit();
}

void MovieTest::SetUp() {
  av_log_set_level(AV_LOG_QUIET);
  std::string pattern = testing::TempDir() + "animation-XXXXXX";
  // mkdtemp writes the real name into `pattern`, so the folder is taken from it afterwards.
  ASSERT_TRUE(mkdtemp(pattern.data()));
  folder = pattern;
  file = folder / "movie.avi";
  choose_handler(kFullFrames);
}

// Puts back the settings that a process starts with.
void MovieTest::TearDown() {
  CloseAVIStream();
  // This works by way of a dialog, so it has to come before the dialogs are cleared.
  choose_handler(kDefaultCompressor);
  install_dialogs({});
  std::filesystem::remove_all(folder);
}

void MovieTest::install(Dialogs dialogs) {
  // Replaces any show_message passed in. It captures the fixture, so TearDown must uninstall it.
  dialogs.show_message = [this](HWND, const std::string& text) { messages.push_back(text); };
  install_dialogs(std::move(dialogs));
}

int MovieTest::choose_handler(FOURCC handler, int key_frame_interval) {
  install({.choose_compressor = [=](const CompressorQuestion& question) {
    // Starting from the current choice keeps the fields that are not set here.
    COMPVARS choice = question.current;
    choice.handler = handler;
    choice.key_frame_interval = key_frame_interval;
    return choice;
  }});
  return SetAVICompressionOptions(HWND{});
}

void MovieTest::record(const std::string& name, int frames, const Shape& shape) {
  // The first bitmap only sets the format; frames come from the writes below.
  ASSERT_EQ(InitAVIStream(Bitmap(shape).dib(), name.c_str(), 10), S_OK);
  for (int n = 0; n < frames; ++n) ASSERT_EQ(WriteAVIStream(Bitmap(shape, n).dib()), S_OK);
  ASSERT_EQ(CloseAVIStream(), S_OK);
}

}  // namespace rekon
