/*
 * Puts windows on the display through SDL and brings the user's actions back as messages. Each SDL
 * window carries the handle of the window it belongs to, and that is how an event finds its way to
 * the right procedure. start_display must have succeeded before a Screen is made. Painting is not
 * kept up here: an uncovered or resized window is sent WM_PAINT, and its owner calls show again.
 */
#include "platform/video/screen.h"

#include <SDL.h>

#include <string_view>

namespace rekon {
namespace {

constexpr char kHandleKey[] = "rekon.window";
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 200;

int or_default(int asked, int fallback) { return asked == kDefaultPlace ? fallback : asked; }

void send_to_screen(std::uint32_t id, Message message) {
  SDL_Window* native = SDL_GetWindowFromID(id);
  // An event may still be queued for a window that has been destroyed since.
  if (!native) return;
  const auto handle = reinterpret_cast<std::uintptr_t>(SDL_GetWindowData(native, kHandleKey));
  send_message(static_cast<HWND>(handle), message);
}

}  // namespace

bool start_display() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C is the host's.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;

  // For want of a display SDL falls back on a driver that shows nothing.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const bool blind = driver == "offscreen" || driver == "dummy";
  // Such a driver is accepted only when it was asked for through the hint. Otherwise the subsystem
  // is shut down again, so that a later call starts afresh instead of finding it running.
  if (!blind || SDL_GetHint(SDL_HINT_VIDEODRIVER)) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

void deliver_display_events() {
  SDL_Event event;
  while (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event)) {
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_RIGHT) {
      send_to_screen(event.button.windowID, WM_CONTEXTMENU);
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          send_to_screen(event.window.windowID, WM_CLOSE);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        // A new size needs a new painting, as the picture is stretched to fit.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          send_to_screen(event.window.windowID, WM_PAINT);
          break;
      }
    }
  }
}

// Created hidden, so that the window first appears with its title and borders in place, and only
// if its style says visible.
Screen::Screen(HWND window, const WindowTraits& traits)
    : native_(SDL_CreateWindow("", or_default(traits.x, SDL_WINDOWPOS_UNDEFINED),
                               or_default(traits.y, SDL_WINDOWPOS_UNDEFINED),
                               or_default(traits.width, kDefaultWidth),
                               or_default(traits.height, kDefaultHeight), SDL_WINDOW_HIDDEN),
              SDL_DestroyWindow) {
  if (!native_) return;
  // The handle's number itself is stored in the pointer, so there is nothing to free and the
  // pointer must never be followed.
  SDL_SetWindowData(native_.get(), kHandleKey,
                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
  apply_title_and_style(traits);
}

std::uint32_t Screen::id() const { return SDL_GetWindowID(native_.get()); }

// The boxes and the system menu in a caption are the window manager's affair.
void Screen::apply_title_and_style(const WindowTraits& traits) {
  const auto has = [&](WindowStyle bits) { return traits.style & bits ? SDL_TRUE : SDL_FALSE; };
  SDL_SetWindowTitle(native_.get(), traits.title.c_str());
  SDL_SetWindowBordered(native_.get(), has(kStyleCaption));
  SDL_SetWindowResizable(native_.get(), has(kStyleSizingBorder));
  (has(kStyleVisible) ? SDL_ShowWindow : SDL_HideWindow)(native_.get());
}

void Screen::restore() {
  SDL_RestoreWindow(native_.get());
  // Restoring undoes minimising, and raising then brings the window to the front.
  SDL_RaiseWindow(native_.get());
}

void Screen::resize(int width, int height) { SDL_SetWindowSize(native_.get(), width, height); }

void Screen::show(const Picture* picture) {
  // Fetched anew each time, because SDL discards the old surface when the window changes size.
  SDL_Surface* target = SDL_GetWindowSurface(native_.get());
  if (!target) return;
  if (picture) {
    // Wraps the picture's pixels without copying them. They are only read, which makes the
    // const_cast harmless, and freeing the surface leaves them alone. A row takes four bytes a
    // pixel, so 320 pixels give a pitch of 1280.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Colour*>(picture->pixels.data()), picture->width, picture->height,
        8 * sizeof(Colour), picture->width * sizeof(Colour), SDL_PIXELFORMAT_XRGB8888);
    SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
  } else {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  }
  SDL_UpdateWindowSurface(native_.get());
}

}  // namespace rekon
