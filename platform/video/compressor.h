// Turns the pixels of DIBs into the packets of a video stream. Private to this folder.
#pragma once

#include <memory>

#include "platform/video/avi_file.h"
#include "platform/video/ffmpeg.h"

namespace rekon {

class Compressor {
 public:
  // Stores the pixels as they are.
  static std::unique_ptr<Compressor> full_frames(const PixelLayout& layout);

  // The default compressor; null when it cannot be had. It works on blocks of 4 by 4 pixels, so a
  // frame is filled up to whole blocks by repeating the picture's right and bottom edges. The
  // stream states the picture's own size, and a reader cuts the filling away.
  static std::unique_ptr<Compressor> blocks(const PixelLayout& layout,
                                            const AVICOMPRESSOPTIONS& options);

  virtual ~Compressor() = default;

  // Both answer false when memory is short. Every frame gives its packet at once.
  virtual bool describe(AVCodecParameters& stream) const = 0;
  virtual bool compress(const std::uint8_t* bits, const Palette& palette, AVPacket& packet) = 0;
};

}  // namespace rekon
