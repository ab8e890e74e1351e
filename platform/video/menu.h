// Pop-up menus. The host draws them: see Dialogs::choose_from_menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/window.h"

namespace rekon {

enum class HMENU : std::uint32_t {};

struct MenuItem {
  std::string label;  // "&" marks the letter that picks it.
  std::uint16_t command;

  bool operator==(const MenuItem&) const = default;
};
using Menu = std::vector<MenuItem>;

// Lets the window adjust the menu (WM_INITMENUPOPUP), shows it, and sends the window the command
// that was chosen (WM_COMMAND). The menu has a handle for that long.
void pop_up_menu(HWND window, Menu menu);

// Null for a dead handle.
Menu* find_menu(HMENU handle);

}  // namespace rekon
