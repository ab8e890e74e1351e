// The animation library: plays AVI files in windows, and records them.
//
// The host calls it from its user-interface thread. It also calls pump_windows() while a window is
// open, and may install dialogs (platform/video/dialogs.h). Failures are the results of the video
// layer, passed through.
#pragma once

#include "interfaces/unknown.h"
#include "platform/video/media_window.h"

namespace rekon {
extern "C" {

// The playback window. There is one for the process, and the library looks after it.

// Says who will own the window. Answers 1.
int MCIWindowCreate(HWND parent, HINSTANCE instance);
// Makes or restores the window and plays `file`, if not null. Answers 0, or -1 without a window;
// the window itself tells the user of a file that it cannot play.
int MCIWindowOpen(const char* file);
// Closes the file and leaves the window.
int MCIWindowClose();
// Ends the window. Answers 0.
int MCIWindowQuit();

// Animation windows. They are the host's, which ends them with AnimationWindowDestroy.

// The window is x + 300 wide until it has a file. `*window` is null on failure.
void AnimationWindowCreate(HWND parent, HINSTANCE instance, int x, int y, WindowStyle style,
                           const char* file, HWND* window);
// Answers 1 for a null file.
int AnimationWindowOpen(HWND window, const char* file);
int AnimationWindowClose(HWND window);
int AnimationWindowDestroy(HWND window);
int AnimationWindowSetPalette(HWND window, HPALETTE palette);
// Answers the palette as well.
int AnimationWindowGetPalette(HWND window, HPALETTE* palette);
int AnimationWindowRealize(HWND window, int background);
int AnimationWindowChangeStyles(HWND window, WindowStyle mask, WindowStyle value);

// 1 when the video layer is recent enough, else 0.
int IsVFWVersionOK();

// Recording, one file at a time. Bitmaps are laid out as platform/video/dib.h says.

// Lets the user choose the compression of later recordings. Answers 1 when the choice was refused.
int SetAVICompressionOptions(HWND parent);
// Starts a file of frames like `dib`, whose pixels are not read, and fills in a biClrUsed of 0.
// A recording that is still open is finished first; if that brings a failure to light, it is the
// answer and nothing is started. A start that is refused makes no file and leaves an older one be.
HRESULT InitAVIStream(void* dib, const char* file, int frames_per_second);
// Appends a frame, which must have the size and depth of the first. Its colour table is not read.
HRESULT WriteAVIStream(const void* dib);
// The frames that follow take their colours from this bitmap's table.
HRESULT ChangePaletteAVIStream(const void* dib);
// Finishes the file, if there is one. Fails when any of it could not be written.
HRESULT CloseAVIStream();
}

inline constexpr char kPlaybackTitle[] = "Playback";

}  // namespace rekon
