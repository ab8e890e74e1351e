// Bitmaps to record, and a fixture that records them.
#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "platform/video/dialogs.h"

namespace rekon {

struct Shape {
  int depth = 8;
  int width = 16;
  int height = 12;  // Negative for the top row first.
  int colours = 0;  // biClrUsed
  bool core = false;
};

// Tiles that move with `phase`, in colours that change with `tint`. The block has no byte to spare,
// so the sanitizers see any reading past it.
struct Bitmap {
  explicit Bitmap(const Shape& shape = {}, int phase = 0, int tint = 0);

  void* dib() { return block.data(); }
  BITMAPINFOHEADER& header() { return *static_cast<BITMAPINFOHEADER*>(dib()); }

  std::vector<std::uint8_t> block;
  std::vector<Colour> pixels;  // What it shows, from the top.
};

// Starts with uncompressed frames, an empty folder, and dialogs that only collect messages.
class MovieTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void install(Dialogs dialogs);
  int choose_handler(FOURCC handler, int key_frame_interval = 1);

  // Frame n has the phase n. There are 10 to a second.
  void record(const std::string& name, int frames, const Shape& shape = {});

  std::filesystem::path folder;
  std::string file;
  std::vector<std::string> messages;
};

}  // namespace rekon
