/*
 * Thin wrappers that drive media windows through messages. Creation registers the window class,
 * makes the window and loads the first file; the later calls send their message to the given
 * handle and pass its answer back as an int. Nothing is remembered between calls, so the handle
 * alone ties them together.
 */
#include <algorithm>
#include <climits>

#include "animation/animation.h"

namespace rekon {
namespace {

constexpr int kWidthBeyondLeft = 300;
constexpr std::uint16_t kOldestVideoLibrary = 0x010A;

}  // namespace

void AnimationWindowCreate(HWND parent, HINSTANCE instance, int x, int y, WindowStyle style,
                           const char* file, HWND* window) {
  if (!window) return;
  *window = {};
  if (!MCIWndRegisterClass()) return;
  // Capping x before the addition keeps the sum within an int: x = 100 gives 400, and x = INT_MAX
  // gives INT_MAX rather than an overflow.
  const int width = std::min(x, INT_MAX - kWidthBeyondLeft) + kWidthBeyondLeft;
  *window = create_window(MCIWndClass,
                          {kPlaybackTitle, style, x, y, width, kDefaultPlace, parent, instance});
  if (*window != HWND{}) AnimationWindowOpen(*window, file);
}

int AnimationWindowOpen(HWND window, const char* file) {
  return file ? send_message(window, MCIWNDM_OPEN, 0, reinterpret_cast<LPARAM>(file)) : 1;
}

int AnimationWindowClose(HWND window) { return send_message(window, MCI_CLOSE); }

int AnimationWindowDestroy(HWND window) { return send_message(window, WM_CLOSE); }

int AnimationWindowSetPalette(HWND window, HPALETTE palette) {
  return send_message(window, MCIWNDM_SETPALETTE, static_cast<WPARAM>(palette));
}

int AnimationWindowGetPalette(HWND window, HPALETTE* palette) {
  const LRESULT result = send_message(window, MCIWNDM_GETPALETTE);
  // The handle is also the return value, so a caller may pass null here and still get it.
  if (palette) *palette = static_cast<HPALETTE>(result);
  return result;
}

int AnimationWindowRealize(HWND window, int background) {
  return send_message(window, MCIWNDM_REALIZE, background);
}

int AnimationWindowChangeStyles(HWND window, WindowStyle mask, WindowStyle value) {
  return send_message(window, MCIWNDM_CHANGESTYLES, mask, value);
}

int IsVFWVersionOK() { return HIWORD(video_library_version()) >= kOldestVideoLibrary; }

}  // namespace rekon
