#include "platform/video/dialogs.h"

#include <cstdio>
#include <filesystem>

namespace rekon {
namespace {

Dialogs installed;

// Takes the callback by value, since it may install others while it runs.
template <typename Callback, typename... Arguments>
typename Callback::result_type ask(Callback callback, const Arguments&... arguments) {
  return callback ? callback(arguments...) : std::nullopt;
}

const char* objection_to(const std::filesystem::path& name, const FileQuestion& question) {
  std::error_code ignored;
  if (name.native().size() >= question.capacity) return "The name is too long: ";
  if ((question.flags & OFN_PATHMUSTEXIST) && name.has_parent_path() &&
      !is_directory(name.parent_path(), ignored)) {
    return "There is no such folder: ";
  }
  if ((question.flags & OFN_FILEMUSTEXIST) && !is_regular_file(name, ignored)) {
    return "There is no such file: ";
  }
  return nullptr;
}

}  // namespace

void install_dialogs(Dialogs dialogs) { installed = std::move(dialogs); }

std::optional<std::string> choose_file(const FileQuestion& question) {
  auto name = ask(installed.choose_file, question);
  const char* objection = name ? objection_to(*name, question) : nullptr;
  if (!objection) return name;
  show_message(question.owner, objection + *name);
  return std::nullopt;
}

void ICCompressorChoose(HWND owner, unsigned flags, COMPVARS& settings, const std::string& title) {
  const auto choice =
      ask(installed.choose_compressor, CompressorQuestion{owner, title, flags, settings});
  if (!choice) return;
  settings = *choice;
  const bool known = settings.handler == kFullFrames || settings.handler == kDefaultCompressor;
  settings.flags = known ? ICMF_COMPVARS_VALID : 0u;
}

std::optional<std::uint16_t> choose_from_menu(HWND window, const Menu& menu) {
  return ask(installed.choose_from_menu, window, menu);
}

void show_message(HWND owner, const std::string& text) {
  if (const auto show = installed.show_message) return show(owner, text);
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace rekon
