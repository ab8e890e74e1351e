/*
 * Keeps the tables of window classes and windows, and carries messages to a window's procedure by
 * a direct call, with no queue. Creation and destruction are themselves announced by messages, so
 * procedures run in the middle of both and may call back in here. Handles are therefore looked up
 * again after such calls, and a dead one is ignored.
 */
#include "platform/video/window.h"

#include <map>
#include <utility>

#include "platform/video/serial_handles.h"

namespace rekon {
namespace {

struct Window {
  WindowTraits traits;
  WNDPROC procedure;
  bool dying = false;  // Its procedure may ask for its destruction again.
};

std::map<std::string, WNDPROC> classes;
SerialHandles<HWND, Window> windows;

bool can_own(HWND handle) {
  const Window* window = windows.find(handle);
  return window && !window->dying;
}

}  // namespace

void register_window_class(const std::string& name, WNDPROC procedure) {
  classes[name] = procedure;
}

HWND create_window(const std::string& class_name, const WindowTraits& traits) {
  const auto found = classes.find(class_name);
  if (found == classes.end() || (traits.owner != HWND{} && !can_own(traits.owner))) return {};
  // Entered before WM_CREATE goes out, so that the procedure can already find its traits.
  const HWND handle = windows.add({traits, found->second});
  if (send_message(handle, WM_CREATE) == 0) return handle;
  // A window that refused its creation still gets WM_DESTROY.
  destroy_window(handle);
  return {};
}

void destroy_window(HWND handle) {
  Window* window = windows.find(handle);
  if (!window || std::exchange(window->dying, true)) return;
  for (const HWND other : windows.handles()) {
    // Null where an earlier round has already destroyed this window along with its owner.
    const WindowTraits* traits = window_traits(other);
    if (traits && traits->owner == handle) destroy_window(other);
  }
  // Owned windows have gone by now, while this one's traits can still be found until the procedure
  // returns.
  send_message(handle, WM_DESTROY);
  windows.remove(handle);
}

WindowTraits* window_traits(HWND handle) {
  Window* window = windows.find(handle);
  return window ? &window->traits : nullptr;
}

void set_window_title(HWND handle, const std::string& title) {
  if (WindowTraits* traits = window_traits(handle)) traits->title = title;
  send_message(handle, WM_SETTEXT);
}

WNDPROC subclass_window(HWND handle, WNDPROC procedure) {
  Window* window = windows.find(handle);
  // Hands back the former procedure, so that the new one can pass messages on to it.
  return window ? std::exchange(window->procedure, procedure) : nullptr;
}

LRESULT send_message(HWND handle, Message message, WPARAM first, LPARAM second) {
  const Window* window = windows.find(handle);
  // The procedure may destroy the window, so `window` is not used after the call.
  return window ? window->procedure(handle, message, first, second) : 0;
}

LRESULT default_window_procedure(HWND handle, Message message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) destroy_window(handle);
  return 0;
}

}  // namespace rekon
