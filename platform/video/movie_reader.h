// Reads the pictures of an AVI file's video stream, in order.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/dib.h"

namespace rekon {

struct Picture {
  std::chrono::microseconds time;  // When it is due, from the start of the movie.
  int width;
  int height;
  std::vector<Colour> pixels;  // Row by row from the top.
};

class MovieReader {
 public:
  explicit MovieReader(const std::string& name);
  ~MovieReader();

  // Nothing at the end, or where the file is missing or damaged past reading.
  std::optional<Picture> next();

 private:
  class Decoder;
  std::unique_ptr<Decoder> decoder_;  // Null when the file would not open.
};

}  // namespace rekon
