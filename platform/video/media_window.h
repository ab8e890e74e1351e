// The class of windows that play AVI files; window.h lists their messages.
//
// A file plays once from the moment it is opened, in a window of its size, and its last picture
// stays. The right mouse button brings up a menu. No thread runs behind this: the host pumps.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/video/window.h"

namespace rekon {

inline constexpr char MCIWndClass[] = "MCIWndClass";

// The host's own token. The display has true colour, so a window only keeps it for the host.
enum class HPALETTE : std::uint32_t {};

// The commands of the pop-up menu.
enum MediaCommand : std::uint16_t { kCommandPlay = 103, kCommandOpen = 104, kCommandClose = 105 };

inline constexpr WPARAM MCI_WAIT = 1;  // Every command is done when it returns, asked to or not.

inline constexpr int MCIERR_CANNOT_PLAY = 2;  // The file is missing, damaged or no AVI file.
inline constexpr int MCIERR_NO_DEVICE = 3;
inline constexpr int MCIERR_UNKNOWN_COMMAND = 4;

// The edition of these services, in the high word.
std::uint32_t video_library_version();

// False when there is no display.
bool MCIWndRegisterClass();

// Registers the class and makes a window of it, with no title and no file. Null on failure.
HWND MCIWndCreateA(HWND owner, HINSTANCE instance, WindowStyle style);

// The one command is MCI_CLOSE. It succeeds too on a device that has been closed already.
int mciSendCommandA(std::uint32_t device, Message command, WPARAM flags);

// Delivers the user's input and shows the pictures that are due. True while any file is playing.
bool pump_windows(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace rekon
