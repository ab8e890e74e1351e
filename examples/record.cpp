// Records a ball going round a circle as an AVI file, and plays it if asked to.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>
#include <thread>

#include "animation/animation.h"
#include "platform/video/dib.h"

namespace rekon {
namespace {

constexpr int kFrames = 30;
constexpr int kFramesPerSecond = 10;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kOrbitRadius = 80;
constexpr double kBallRadius = 20;

enum Ink : std::uint8_t { kPaper, kOrbit, kBall };

struct Bitmap {
  BITMAPINFOHEADER header{.biWidth = kWidth, .biHeight = kHeight, .biBitCount = 8, .biClrUsed = 3};
  Colour colours[3] = {rgb(255, 255, 255), rgb(64, 96, 192), rgb(224, 48, 32)};
  Ink pixels[kHeight][kWidth];
};

void draw(Bitmap& bitmap, double angle) {
  const double ball_x = kOrbitRadius * std::cos(angle);
  const double ball_y = kOrbitRadius * std::sin(angle);
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      const double x = column - kWidth / 2;
      const double y = row - kHeight / 2;
      const bool on_ball = std::hypot(x - ball_x, y - ball_y) < kBallRadius;
      const bool on_orbit = std::abs(std::hypot(x, y) - kOrbitRadius) < 1.5;
      bitmap.pixels[row][column] = on_ball ? kBall : on_orbit ? kOrbit : kPaper;
    }
  }
}

bool record(const char* file) {
  Bitmap bitmap;
  HRESULT result = InitAVIStream(&bitmap, file, kFramesPerSecond);
  for (int frame = 0; frame < kFrames && SUCCEEDED(result); ++frame) {
    draw(bitmap, 2 * std::numbers::pi * frame / kFrames);
    result = WriteAVIStream(&bitmap);
  }
  return SUCCEEDED(CloseAVIStream()) && SUCCEEDED(result);
}

// Returns at the end of the file, or when the user closes the window.
bool play(const char* file) {
  using namespace std::chrono_literals;
  MCIWindowCreate(HWND{}, HINSTANCE{});
  const bool started = MCIWindowOpen(file) == 0 && pump_windows();
  while (pump_windows()) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(1000ms / kFramesPerSecond);  // The last frame's turn.
  MCIWindowQuit();
  return started;
}

int fail(const char* verb, const char* file) {
  std::fprintf(stderr, "record: cannot %s %s\n", verb, file);
  return 1;
}

}  // namespace
}  // namespace rekon

int main(int count, char** arguments) {
  const bool play = count == 3 && arguments[2] == std::string_view("--play");
  if ((count != 2 && !play) || arguments[1][0] == '-') {
    std::fputs("usage: record FILE [--play]\n", stderr);
    return 2;
  }
  const char* file = arguments[1];
  if (!rekon::record(file)) return rekon::fail("write", file);
  if (play && !rekon::play(file)) return rekon::fail("play", file);
}
