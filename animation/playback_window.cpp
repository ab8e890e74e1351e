/*
 * Runs the single playback window, whose handle, parent and original window procedure live in
 * `playback`. MCIWindowCreate only notes the parent and instance; the first MCIWindowOpen makes
 * the window and subclasses it. From then on its messages pass through playback_procedure, which
 * lets intercept() replace the open command, relabel menus and close the file, and hands what is
 * not consumed to the original procedure.
 */
#include <optional>

#include "animation/animation.h"
#include "platform/video/dialogs.h"
#include "platform/video/menu.h"

namespace rekon {
namespace {

constexpr WindowStyle kPlaybackStyle = kStylePopUp | kStyleVisible | kStyleCaption |
                                       kStyleSystemMenu | kStyleSizingBorder | kStyleMinimiseBox |
                                       kStyleMaximiseBox;
static_assert(kPlaybackStyle == 0x90CF0000);

constexpr std::size_t kFileNameCapacity = 256;

// A media window's menu is known by its length.
struct MenuPositions {
  std::size_t item_count;
  std::optional<std::size_t> open, copy, command;
};
// Each row holds a length and then the positions of the open, copy and command items. A menu of 5
// items gets new labels at 0, 3 and 4; one of 1 item only at 0; a length not listed leaves the
// menu as it is.
constexpr MenuPositions kMenus[] = {{1, 0, {}, {}}, {5, 0, 3, 4}, {9, 3, 6, 8}, {10, 4, 7, 9}};

struct {
  HWND parent{};
  HINSTANCE instance{};
  HWND window{};
  WNDPROC replaced_procedure = nullptr;
} playback;

// False once the handle is dead, and also after MCIWindowCreate has named a different parent, in
// which case the next open makes a new window instead of reusing the old one.
bool playback_window_exists() {
  const WindowTraits* traits = window_traits(playback.window);
  return traits && traits->owner == playback.parent;
}

void relabel(Menu& menu) {
  for (const MenuPositions& at : kMenus) {
    if (at.item_count != menu.size()) continue;
    if (at.open) menu[*at.open].label = "&Open...";
    if (at.copy) menu[*at.copy].label = "&Copy";
    if (at.command) menu[*at.command].label = "Co&mmand...";
  }
}

void open_chosen_file(HWND window) {
  const auto file = choose_file({window, "Open AVI", "Video for Windows(*.avi)", "*.avi",
                                 kFileNameCapacity, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST});
  if (file) AnimationWindowOpen(window, file->c_str());
}

// Tells whether the message is consumed.
bool intercept(Message message, WPARAM first, LPARAM second) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(first) != kCommandOpen) return false;
      open_chosen_file(playback.window);
      // Consuming the command keeps the original procedure from acting on it as well.
      return true;
    case WM_INITMENUPOPUP:
      // The high word of the second parameter is nonzero for the window's system menu, which keeps
      // its own labels.
      if (Menu* menu = find_menu(static_cast<HMENU>(first)); menu && HIWORD(second) == 0) {
        relabel(*menu);
      }
      return false;
    case WM_CLOSE:
      MCIWindowClose();
      return false;
    case WM_DESTROY:
      // Covers a window destroyed without a WM_CLOSE. The file must be closed before the handle is
      // cleared, because MCIWindowClose finds the window through it.
      MCIWindowClose();
      playback.window = {};
      return false;
    default:
      return false;
  }
}

// A window that was left behind under an earlier parent still comes here, and must not be able to
// close its successor.
LRESULT playback_procedure(HWND window, Message message, WPARAM first, LPARAM second) {
  if (window == playback.window && intercept(message, first, second)) return 0;
  return playback.replaced_procedure(window, message, first, second);
}

}  // namespace

int MCIWindowCreate(HWND parent, HINSTANCE instance) {
  playback.parent = parent;
  playback.instance = instance;
  return 1;
}

int MCIWindowOpen(const char* file) {
  if (playback_window_exists()) {
    send_message(playback.window, WM_SYSCOMMAND, SC_RESTORE);
  } else {
    playback.window = MCIWndCreateA(playback.parent, playback.instance, kPlaybackStyle);
    if (playback.window == HWND{}) return -1;
    set_window_title(playback.window, kPlaybackTitle);
    // The procedure is replaced only after creation, so messages sent while the window is being
    // made do not reach intercept().
    playback.replaced_procedure = subclass_window(playback.window, playback_procedure);
  }
  AnimationWindowOpen(playback.window, file);
  return 0;
}

int MCIWindowClose() {
  if (!playback_window_exists()) return 0;
  // The device id is fetched before the window is told to close, as the direct command to the
  // device below still needs it.
  const LRESULT device = send_message(playback.window, MCIWNDM_GETDEVICEID);
  send_message(playback.window, MCI_CLOSE, MCI_WAIT);
  return device != 0 ? mciSendCommandA(device, MCI_CLOSE, MCI_WAIT) : 0;
}

int MCIWindowQuit() {
  if (playback_window_exists()) send_message(playback.window, WM_CLOSE);
  return 0;
}

}  // namespace rekon
