// A window's place on the display: all that this folder knows of SDL. Private to this folder.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/video/movie_reader.h"
#include "platform/video/window.h"

struct SDL_Window;

namespace rekon {

// False when there is no display.
bool start_display();

// Turns what the user has done to the screens into messages to their windows.
void deliver_display_events();

class Screen {
 public:
  // Tests false when the display refuses it.
  Screen(HWND window, const WindowTraits& traits);
  explicit operator bool() const { return native_ != nullptr; }

  std::uint32_t id() const;
  void apply_title_and_style(const WindowTraits& traits);
  void restore();
  void resize(int width, int height);

  // Stretches the picture over the whole screen; black without one.
  void show(const Picture* picture);

 private:
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> native_;
};

}  // namespace rekon
