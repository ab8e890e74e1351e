// Decides which picture of a movie is due. Private to this folder.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/video/movie_reader.h"

namespace rekon {

class Player {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // Stands at the first picture. The movie's clock starts with the first `advance`.
  explicit Player(const std::string& name);

  const std::string& name() const { return name_; }
  const std::optional<Picture>& picture() const { return current_; }  // None: a bad file.
  bool playing() const { return upcoming_.has_value(); }

  // Moves to the last picture that is due, and tells whether that is another one.
  bool advance(Time now);

 private:
  std::string name_;
  MovieReader reader_;
  std::optional<Picture> current_;
  std::optional<Picture> upcoming_;
  std::optional<Time> start_;
};

}  // namespace rekon
