#include <SDL.h>

#include <fstream>
#include <map>
#include <random>

#include "tests/animation/movies.h"

namespace rekon {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;

constexpr std::chrono::steady_clock::time_point kStart{1h};

SDL_Window* native(HWND window) {
  return SDL_GetWindowFromID(send_message(window, MCIWNDM_GETSDLWINDOW));
}

bool has_file(HWND window) { return send_message(window, MCIWNDM_GETDEVICEID) != 0; }

std::vector<Colour> shown(HWND window) {
  const SDL_Surface* surface = SDL_GetWindowSurface(native(window));
  std::vector<Colour> pixels(surface->w * surface->h);
  SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                    surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(), surface->w * 4);
  for (Colour& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

std::vector<Colour> frame(int n) { return Bitmap({}, n).pixels; }

void deliver(SDL_Event event) {
  SDL_PushEvent(&event);
  pump_windows(kStart);
}

void click_close_box(HWND window) {
  SDL_Event event{SDL_WINDOWEVENT};
  event.window.windowID = SDL_GetWindowID(native(window));
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  deliver(event);
}

void click_right_button(HWND window) {
  SDL_Event event{SDL_MOUSEBUTTONUP};
  event.button.windowID = SDL_GetWindowID(native(window));
  event.button.button = SDL_BUTTON_RIGHT;
  deliver(event);
}

class WindowTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    record(file, 5);
    register_window_class("host", default_window_procedure);
    host = create_window("host", {});
    EXPECT_EQ(MCIWindowCreate(host, HINSTANCE{}), 1);
  }

  void TearDown() override {
    destroy_window(host);
    MovieTest::TearDown();
  }

  // The library does not hand its window out, but handles count upwards.
  static std::vector<HWND> owned_by(HWND owner) {
    const HWND end = create_window("host", {});
    destroy_window(end);
    std::vector<HWND> owned;
    for (std::uint32_t n = 1; HWND{n} != end; ++n) {
      const WindowTraits* traits = window_traits(HWND{n});
      if (traits && traits->owner == owner) owned.push_back(HWND{n});
    }
    return owned;
  }

  HWND open_playback(const char* name) {
    EXPECT_EQ(MCIWindowOpen(name), 0);
    EXPECT_EQ(owned_by(host).size(), 1u);
    return owned_by(host).at(0);
  }

  HWND create_animation(const char* name, int x = 100) {
    HWND window{~0u};
    AnimationWindowCreate(host, HINSTANCE{}, x, 50, kStyleVisible, name, &window);
    return window;
  }

  HWND host;
};

using PlaybackWindow = WindowTest;
using AnimationWindow = WindowTest;

TEST_F(PlaybackWindow, ShowsFramesAtTheRateOfTheFile) {
  const HWND window = open_playback(file.c_str());
  for (const auto& [time, n] :
       {std::pair{0ms, 0}, {99ms, 0}, {100ms, 1}, {350ms, 3}, {400ms, 4}, {9000ms, 4}}) {
    EXPECT_EQ(pump_windows(kStart + time), n < 4) << time.count();
    EXPECT_EQ(shown(window), frame(n)) << time.count();
  }
  send_message(window, WM_COMMAND, kCommandPlay);
  EXPECT_TRUE(pump_windows(kStart + 10s));
  EXPECT_EQ(shown(window), frame(0));
}

TEST_F(PlaybackWindow, IsReusedUntilItEnds) {
  const HWND first = open_playback(nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(native(first)), "Playback");
  EXPECT_EQ(window_traits(first)->style, 0x90CF0000);
  EXPECT_FALSE(has_file(first));

  EXPECT_EQ(open_playback(file.c_str()), first);
  EXPECT_EQ(open_playback(nullptr), first);
  EXPECT_TRUE(has_file(first));

  EXPECT_EQ(MCIWindowClose(), 0);
  EXPECT_FALSE(has_file(first));
  EXPECT_THAT(shown(first), Each(0u));

  EXPECT_EQ(MCIWindowQuit(), 0);
  EXPECT_THAT(owned_by(host), ElementsAre());
  EXPECT_EQ(MCIWindowClose(), 0);
  EXPECT_EQ(MCIWindowQuit(), 0);

  click_close_box(open_playback(file.c_str()));
  EXPECT_THAT(owned_by(host), ElementsAre());
  EXPECT_FALSE(pump_windows(kStart));
}

TEST_F(PlaybackWindow, EndsWithItsOwner) {
  const HWND window = open_playback(file.c_str());
  destroy_window(host);
  EXPECT_EQ(window_traits(window), nullptr);
  EXPECT_EQ(MCIWindowOpen(file.c_str()), -1);
}

TEST_F(PlaybackWindow, OneLeftUnderAnotherParentDoesNotTakeItsSuccessorAlong) {
  const HWND old_host = host;
  const HWND old_window = open_playback(file.c_str());
  host = create_window("host", {});
  MCIWindowCreate(host, HINSTANCE{});
  const HWND window = open_playback(file.c_str());

  click_close_box(old_window);
  destroy_window(old_host);
  EXPECT_TRUE(has_file(window));
  EXPECT_EQ(open_playback(nullptr), window);
}

TEST_F(PlaybackWindow, RelabelsMenusByTheirLength) {
  const HWND window = open_playback(nullptr);
  Menu seen;
  install({.choose_from_menu = [&](HWND, const Menu& menu) {
    seen = menu;
    return std::nullopt;
  }});
  const std::map<char, std::string> labels{
      {'.', "old"}, {'O', "&Open..."}, {'C', "&Copy"}, {'M', "Co&mmand..."}};
  for (const std::string_view layout : {"O", "O..CM", "...O..C.M", "....O..C.M", "....", ""}) {
    Menu menu, expected;
    for (const char item : layout) {
      const auto command = static_cast<std::uint16_t>(menu.size() + 1);
      menu.push_back({"old", command});
      expected.push_back({labels.at(item), command});
    }
    pop_up_menu(window, menu);
    EXPECT_TRUE(seen == expected) << layout;
  }
}

TEST_F(PlaybackWindow, OpensTheFileChosenThroughItsMenu) {
  const HWND window = open_playback(nullptr);
  std::optional<std::string> answer;
  int questions = 0;
  install({.choose_file =
               [&](const FileQuestion& question) {
                 ++questions;
                 EXPECT_EQ(question.owner, window);
                 EXPECT_EQ(question.title, "Open AVI");
                 return answer;
               },
           .choose_from_menu = [](HWND, const Menu& menu) { return menu.at(0).command; }});

  const std::string too_long = folder / std::string(250, 'x');
  std::filesystem::copy(file, too_long);
  for (const auto& refused : {answer, {folder / "missing.avi"}, {too_long}}) {
    answer = refused;
    click_right_button(window);
    EXPECT_FALSE(has_file(window));
  }
  EXPECT_EQ(messages.size(), 2u);

  answer = file;
  click_right_button(window);
  EXPECT_EQ(shown(window), frame(0));
  EXPECT_EQ(questions, 4);
}

TEST_F(PlaybackWindow, MayEndWhileItsDialogIsOpen) {
  install({.choose_file = [&](const FileQuestion&) {
    MCIWindowQuit();
    return file;
  }});
  send_message(open_playback(file.c_str()), WM_COMMAND, 104);
  EXPECT_THAT(owned_by(host), ElementsAre());
}

TEST_F(AnimationWindow, IsDrivenByItsHandle) {
  EXPECT_EQ(IsVFWVersionOK(), 1);
  const HWND window = create_animation(nullptr);
  const HWND other = create_animation(file.c_str());
  EXPECT_STREQ(SDL_GetWindowTitle(native(window)), "Playback");
  EXPECT_EQ(SDL_GetWindowSurface(native(window))->w, 400);
  EXPECT_EQ(AnimationWindowOpen(window, nullptr), 1);
  EXPECT_EQ(AnimationWindowOpen(window, file.c_str()), 0);
  EXPECT_EQ(shown(window), frame(0));

  HPALETTE palette{};
  EXPECT_EQ(AnimationWindowSetPalette(window, HPALETTE{7}), 0);
  EXPECT_EQ(AnimationWindowGetPalette(window, &palette), 7);
  EXPECT_EQ(palette, HPALETTE{7});
  EXPECT_EQ(AnimationWindowRealize(window, 1), 0);

  EXPECT_EQ(AnimationWindowChangeStyles(window, kStyleVisible | kStylePopUp, ~kStyleVisible), 0);
  EXPECT_EQ(window_traits(window)->style, kStylePopUp);
  EXPECT_TRUE(SDL_GetWindowFlags(native(window)) & SDL_WINDOW_HIDDEN);

  EXPECT_EQ(AnimationWindowClose(window), 0);
  EXPECT_FALSE(has_file(window));
  EXPECT_EQ(AnimationWindowDestroy(window), 0);
  EXPECT_THAT(owned_by(host), ElementsAre(other));
  EXPECT_EQ(shown(other), frame(0));
}

TEST_F(AnimationWindow, IsNullWhenItCannotBeMade) {
  EXPECT_EQ(create_animation(file.c_str(), INT32_MAX), HWND{});
  EXPECT_THAT(owned_by(host), ElementsAre());

  SDL_Quit();
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "no such driver", SDL_HINT_OVERRIDE);
  EXPECT_EQ(create_animation(file.c_str()), HWND{});
  EXPECT_EQ(MCIWindowOpen(file.c_str()), -1);
  EXPECT_FALSE(pump_windows(kStart));
  SDL_ClearHints();
}

TEST_F(AnimationWindow, TellsOfAFileThatItCannotPlay) {
  std::ofstream(folder / "text.avi") << "not a movie";
  record(folder / "no frames.avi", 0);
  for (const std::string name :
       {folder / "missing.avi", folder / "text.avi", folder / "no frames.avi", folder}) {
    const HWND window = create_animation(file.c_str());
    messages.clear();
    EXPECT_EQ(AnimationWindowOpen(window, name.c_str()), MCIERR_CANNOT_PLAY);
    EXPECT_THAT(messages, ElementsAre("Cannot play " + name));
    EXPECT_FALSE(has_file(window));
  }
}

TEST_F(AnimationWindow, PlaysATruncatedFileAsFarAsItGoes) {
  constexpr int kIndexSize = 8 + 5 * 16;
  constexpr int kFrameSize = 8 + 16 * 12;
  std::filesystem::resize_file(file,
                               std::filesystem::file_size(file) - kIndexSize - 2 * kFrameSize);
  const HWND window = create_animation(file.c_str());
  EXPECT_TRUE(pump_windows(kStart));
  EXPECT_FALSE(pump_windows(kStart + 1s));
  EXPECT_EQ(shown(window), frame(2));
}

TEST_F(AnimationWindow, SurvivesDamageAnywhereInAFile) {
  const HWND window = create_animation(nullptr);
  std::mt19937 random(1);
  for (int round = 0; round < 200; ++round) {
    choose_handler(round % 2 ? kFullFrames : kDefaultCompressor);
    record(file, 3);
    const std::size_t size = std::filesystem::file_size(file);
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    // Between the first headers and the frames there is mostly padding.
    bytes.seekp(random() % 220).put(static_cast<char>(random()));
    bytes.seekp(size - 1 - random() % 700).put(static_cast<char>(random())).flush();

    const bool opened = AnimationWindowOpen(window, file.c_str()) == 0;
    EXPECT_EQ(has_file(window), opened);
    pump_windows(kStart);
    pump_windows(kStart + 24h);
  }
}

}  // namespace
}  // namespace rekon
