// Questions to the user. They are the host's to show, with whatever toolkit it has.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/video/avi_file.h"
#include "platform/video/menu.h"
#include "platform/video/window.h"

namespace rekon {

enum : unsigned { OFN_PATHMUSTEXIST = 1 << 0, OFN_FILEMUSTEXIST = 1 << 1 };

struct FileQuestion {
  HWND owner;
  std::string title;
  std::string filter_label;
  std::string filter_pattern;
  std::size_t capacity;  // For the name and the zero that ends it.
  unsigned flags;
};

enum : unsigned { ICMF_COMPVARS_VALID = 1 << 0 };
enum : unsigned { ICMF_CHOOSE_KEYFRAME = 1 << 0 };  // The key-frame interval may be chosen too.

// Compression settings.
struct COMPVARS {
  std::uint32_t size = sizeof(COMPVARS);
  unsigned flags = 0;
  FOURCC type = 0;
  FOURCC handler = 0;
  int key_frame_interval = 0;
  int quality = 0;  // -1 for the compressor's default.
  std::uint32_t reserved[10]{};
};
static_assert(sizeof(COMPVARS) == 64);

struct CompressorQuestion {
  HWND owner;
  std::string title;
  unsigned flags;
  COMPVARS current;
};

// No answer means that the user cancelled, and a question without a callback is cancelled. Without
// `show_message` a message goes to standard error. A callback may pump and destroy windows.
struct Dialogs {
  std::function<std::optional<std::string>(const FileQuestion&)> choose_file{};
  std::function<std::optional<COMPVARS>(const CompressorQuestion&)> choose_compressor{};
  std::function<std::optional<std::uint16_t>(HWND, const Menu&)> choose_from_menu{};
  std::function<void(HWND owner, const std::string& text)> show_message{};
};

void install_dialogs(Dialogs dialogs);

// A name that breaks the question's terms is refused with a message.
std::optional<std::string> choose_file(const FileQuestion& question);

// Cancelling leaves `settings` alone. A choice replaces them, and carries ICMF_COMPVARS_VALID only
// if there is such a handler.
void ICCompressorChoose(HWND owner, unsigned flags, COMPVARS& settings, const std::string& title);

std::optional<std::uint16_t> choose_from_menu(HWND window, const Menu& menu);
void show_message(HWND owner, const std::string& text);

}  // namespace rekon
