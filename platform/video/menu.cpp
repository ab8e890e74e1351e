/*
 * Keeps a menu under a handle while it is up, and reports the choice to its window.
 */
#include "platform/video/menu.h"

#include "platform/video/dialogs.h"
#include "platform/video/serial_handles.h"

namespace rekon {
namespace {

SerialHandles<HMENU, Menu> menus;

}  // namespace

void pop_up_menu(HWND window, Menu menu) {
  const HMENU handle = menus.add(std::move(menu));
  send_message(window, WM_INITMENUPOPUP, static_cast<WPARAM>(handle));
  // Looked up after the message, whose handler may have changed the menu through find_menu.
  const auto command = choose_from_menu(window, *menus.find(handle));
  menus.remove(handle);
  if (command) send_message(window, WM_COMMAND, *command);
}

Menu* find_menu(HMENU handle) { return menus.find(handle); }

}  // namespace rekon
