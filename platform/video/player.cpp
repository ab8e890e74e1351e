/*
 * Keeps one picture read ahead, whose time tells when to move on.
 */
#include "platform/video/player.h"

#include <utility>

namespace rekon {

Player::Player(const std::string& name) : name_(name), reader_(name), current_(reader_.next()) {
  if (current_) upcoming_ = reader_.next();
}

bool Player::advance(Time now) {
  if (!start_) start_ = now;
  const auto elapsed = std::chrono::floor<std::chrono::microseconds>(now - *start_);
  bool moved = false;
  // With pictures due at 0, 40 and 80 ms, a call at 90 ms goes straight to the third.
  while (upcoming_ && upcoming_->time <= elapsed) {
    current_ = std::exchange(upcoming_, reader_.next());
    moved = true;
  }
  return moved;
}

}  // namespace rekon
