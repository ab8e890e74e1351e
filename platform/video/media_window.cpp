/*
 * Plays movies in windows by answering the messages that window.h's functions deliver. Each window
 * has an entry that joins its screen to an optional player; the entry appears on WM_CREATE and
 * goes on WM_DESTROY. Menu commands and the host's messages meet in one procedure, which opens,
 * closes and paints. Time passes only in pump_windows, which first delivers the user's input and
 * then moves each player on, so the host has to call it repeatedly.
 */
#include "platform/video/media_window.h"

#include <climits>
#include <map>

#include "platform/video/dialogs.h"
#include "platform/video/menu.h"
#include "platform/video/player.h"
#include "platform/video/screen.h"

namespace rekon {
namespace {

// Counts up and is never reset, so 0 can mean no device, and a number up to this one is known to
// have been given out even after its file was closed.
std::uint32_t last_device = 0;

struct MediaWindow {
  void paint() { screen.show(player ? &*player->picture() : nullptr); }

  void close() {
    player.reset();
    device = 0;
    paint();
  }

  bool open(const std::string& name) {
    // The former player is gone before the new file is tried, so a failure leaves the window black
    // and without a device. Closing also drops the new player, which has no picture for paint() to
    // show.
    if (!player.emplace(name).picture()) {
      close();
      return false;
    }
    device = ++last_device;
    screen.resize(player->picture()->width, player->picture()->height);
    paint();
    return true;
  }

  Screen screen;
  std::optional<Player> player{};  // Present only with a picture.
  std::uint32_t device = 0;
  HPALETTE palette{};
};

// A dialog may destroy any window, so no entry is used after one has been shown.
std::map<HWND, MediaWindow> media_windows;

LRESULT attach_screen(HWND handle) {
  Screen screen(handle, *window_traits(handle));
  if (!screen) return -1;
  media_windows.try_emplace(handle, std::move(screen));
  return 0;
}

LRESULT open_file(HWND handle, MediaWindow& window, const char* name) {
  if (!name) return MCIERR_CANNOT_PLAY;
  if (window.open(name)) return 0;
  // The message box comes last, since `window` may be dead once it returns.
  show_message(handle, std::string("Cannot play ") + name);
  return MCIERR_CANNOT_PLAY;
}

Menu menu_of(const MediaWindow& window) {
  const MenuItem open{"Open", kCommandOpen};
  if (!window.player) return {open};
  return {{"Play", kCommandPlay}, open, {"Close", kCommandClose}};
}

void run_command(HWND handle, MediaWindow& window, std::uint16_t command) {
  std::optional<std::string> name;
  if (command == kCommandClose) {
    window.close();
  } else if (command == kCommandPlay && window.player) {
    // A copy, because opening the file again replaces the player that holds the name.
    name = window.player->name();
  } else if (command == kCommandOpen) {
    name = choose_file({handle, "Open", "All files", "*", PATH_MAX, OFN_FILEMUSTEXIST});
  }
  // Sent as a message instead of calling open_file, because the dialog may have destroyed the
  // window. The handle is then looked up afresh, and a dead one is ignored.
  if (name) send_message(handle, MCIWNDM_OPEN, 0, reinterpret_cast<LPARAM>(name->c_str()));
}

LRESULT media_window_procedure(HWND handle, Message message, WPARAM first, LPARAM second) {
  const auto found = media_windows.find(handle);
  // WM_CREATE finds no entry yet and makes one. Its -1 on failure has create_window give the
  // window up.
  if (found == media_windows.end()) return message == WM_CREATE ? attach_screen(handle) : 0;
  MediaWindow& window = found->second;
  WindowTraits& traits = *window_traits(handle);

  switch (message) {
    case WM_DESTROY:
      // Destroys the screen and the player with the entry, so `window` must not be touched after
      // this.
      media_windows.erase(found);
      return 0;
    case MCIWNDM_CHANGESTYLES:
      // `first` selects the bits to change and `second` holds their new values. Style 1100 with
      // mask 0110 and values 0010 becomes 1010.
      traits.style = (traits.style & ~first) | (second & first);
      [[fallthrough]];
    case WM_SETTEXT:
      window.screen.apply_title_and_style(traits);
      return 0;
    case WM_SYSCOMMAND:
      if (first == SC_RESTORE) window.screen.restore();
      return 0;
    case WM_CONTEXTMENU:
      pop_up_menu(handle, menu_of(window));
      return 0;
    case WM_COMMAND:
      run_command(handle, window, LOWORD(first));
      return 0;
    case WM_PAINT:
    case MCIWNDM_REALIZE:
      window.paint();
      return 0;
    case MCI_CLOSE:
      window.close();
      return 0;
    case MCIWNDM_OPEN:
      return open_file(handle, window, reinterpret_cast<const char*>(second));
    case MCIWNDM_GETDEVICEID:
      return window.device;
    case MCIWNDM_SETPALETTE:
      window.palette = static_cast<HPALETTE>(first);
      return 0;
    case MCIWNDM_GETPALETTE:
      return static_cast<LRESULT>(window.palette);
    case MCIWNDM_GETSDLWINDOW:
      return window.screen.id();
    default:
      return default_window_procedure(handle, message, first, second);
  }
}

}  // namespace

std::uint32_t video_library_version() { return 0x010A'0000; }

bool MCIWndRegisterClass() {
  if (!start_display()) return false;
  register_window_class(MCIWndClass, media_window_procedure);
  return true;
}

HWND MCIWndCreateA(HWND owner, HINSTANCE instance, WindowStyle style) {
  if (!MCIWndRegisterClass()) return {};
  return create_window(MCIWndClass, {.style = style, .owner = owner, .instance = instance});
}

int mciSendCommandA(std::uint32_t device, Message command, WPARAM) {
  if (device == 0 || device > last_device) return MCIERR_NO_DEVICE;
  if (command != MCI_CLOSE) return MCIERR_UNKNOWN_COMMAND;
  for (auto& [handle, window] : media_windows) {
    if (window.device == device) window.close();
  }
  return 0;
}

bool pump_windows(std::chrono::steady_clock::time_point now) {
  deliver_display_events();
  bool playing = false;
  // Nothing in this loop sends a message, so no entry can vanish during it. A player that has just
  // reached its last picture no longer counts as playing.
  for (auto& [handle, window] : media_windows) {
    if (!window.player) continue;
    if (window.player->advance(now)) window.paint();
    playing |= window.player->playing();
  }
  return playing;
}

}  // namespace rekon
