/*
 * Records bitmaps as the frames of one AVI file at a time. InitAVIStream puts a Recording into
 * `recording`, opens its file and streams and sets the frame format; the write and palette calls
 * then reach it through record(), and CloseAVIStream finishes the file and empties the slot. The
 * compression in `settings` outlives the recordings and is read only while one is being opened, so
 * a new choice affects the next file and not the current one.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "animation/animation.h"
#include "platform/video/avi_file.h"
#include "platform/video/dialogs.h"

namespace rekon {
namespace {

COMPVARS settings{.flags = ICMF_COMPVARS_VALID,
                  .type = fourcc("vidc"),
                  .handler = kDefaultCompressor,
                  .key_frame_interval = 1,
                  .quality = -1};

// One file, from InitAVIStream to CloseAVIStream. It keeps the compression that it started with.
class Recording {
 public:
  explicit Recording(const PixelLayout& pixels) : pixels_(pixels) {}
  Recording(const Recording&) = delete;
  ~Recording() { finish(); }

  // Makes the file and the streams that will take the frames.
  HRESULT open(const char* name, int frames_per_second) {
    HRESULT result = AVIFileOpenA(&file_, name, OF_CREATE | OF_WRITE);
    if (SUCCEEDED(result)) {
      result = AVIFileCreateStreamA(file_, &raw_,
                                    {.type = kVideoStream,
                                     .handler = 0,
                                     .scale = 1,
                                     .rate = frames_per_second,
                                     .suggested_buffer_size = pixels_.size()});
    }
    // For full frames no compressing stream is made; compressed_ stays null and stream() then
    // hands out the raw one.
    if (SUCCEEDED(result) && settings.handler != kFullFrames) {
      result =
          AVIMakeCompressedStream(&compressed_, raw_,
                                  {kVideoStream, settings.handler, settings.key_frame_interval,
                                   settings.quality, AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID});
    }
    return note(result);
  }

  HRESULT set_format(const Dib& dib) {
    return note(AVIStreamSetFormat(stream(), 0, dib.block, dib.format_size()));
  }

  HRESULT write(const Dib& dib) {
    // The write below takes its byte count from the first frame's layout, so a frame of another
    // layout has to be turned away before its pixels are read.
    if (dib.pixels != pixels_) return AVIERR_BADFORMAT;
    const HRESULT result = AVIStreamWrite(stream(), next_frame_, dib.bits(), pixels_.size());
    // The position moves on only after success, so the frame after a failed write takes the same
    // number and leaves no gap.
    if (SUCCEEDED(result)) ++next_frame_;
    return note(result);
  }

  HRESULT change_palette(const Dib& dib) {
    const Palette palette = dib.palette();
    const std::size_t count = std::min(dib.colour_count, palette.size());
    AVIPALCHANGE change{};
    // The count field is one byte wide, so 256 entries are stored as 0. The length passed to the
    // write comes from `count` itself and still covers all 256.
    change.entry_count = static_cast<std::uint8_t>(count);
    std::transform(palette.begin(), palette.begin() + count, change.entries, [](Colour colour) {
      return AVIPALCHANGE::Entry{red_of(colour), green_of(colour), blue_of(colour), PC_NOCOLLAPSE};
    });
    return AVIStreamWriteData(raw_, kPaletteChange, &change,
                              offsetof(AVIPALCHANGE, entries) + count * sizeof change.entries[0]);
  }

  // Runs twice when a recording is closed: once for its result and again from the destructor.
  // Exchanging the pointer for null keeps the second run from releasing the same file again.
  HRESULT finish() { return AVIFileRelease(std::exchange(file_, nullptr)); }

  // The last failure that the host has been told of.
  HRESULT known_failure() const { return known_failure_; }

 private:
  AviStream* stream() const { return compressed_ ? compressed_ : raw_; }

  // Remembers a failure on its way to the host, so that InitAVIStream can later tell it from one
  // that closing brings up for the first time.
  HRESULT note(HRESULT result) {
    if (FAILED(result)) known_failure_ = result;
    return result;
  }

  PixelLayout pixels_;
  AviFile* file_ = nullptr;
  AviStream* raw_ = nullptr;
  AviStream* compressed_ = nullptr;
  int next_frame_ = 0;
  HRESULT known_failure_ = S_OK;
};

std::optional<Recording> recording;

// Checks the preconditions that the frame and palette calls share, then runs the given member
// function: without a recording the answer is AVIERR_NOSTREAM, and a block that cannot be read as
// a bitmap gives AVIERR_BADFORMAT.
HRESULT record(HRESULT (Recording::*step)(const Dib&), const void* block) {
  if (!recording) return AVIERR_NOSTREAM;
  const auto dib = Dib::at(block);
  return dib ? (*recording.*step)(*dib) : AVIERR_BADFORMAT;
}

// Changes nothing but a count of 0 that stands for a full table. A core header has no count.
void state_colour_count(void* block, const Dib& dib) {
  if (dib.has_core_header() || !dib.pixels.indexed()) return;
  const auto count = static_cast<std::uint32_t>(dib.colour_count);
  // Copying bytes works whatever the alignment of the caller's untyped block.
  std::memcpy(static_cast<char*>(block) + offsetof(BITMAPINFOHEADER, biClrUsed), &count,
              sizeof count);
}

}  // namespace

int SetAVICompressionOptions(HWND parent) {
  // The dialog works on a copy, so a refused choice leaves the settings alone. The copy starts
  // with the valid flag set, so a dialog that changes nothing counts as accepted.
  COMPVARS choice = settings;
  ICCompressorChoose(parent, ICMF_CHOOSE_KEYFRAME, choice, "Compressor Options");
  if (!(choice.flags & ICMF_COMPVARS_VALID)) {
    show_message(HWND{}, "Invalid compressor choice, using previous compressor");
    return 1;
  }
  settings = choice;
  return 0;
}

HRESULT InitAVIStream(void* block, const char* file, int frames_per_second) {
  if (recording) {
    // An old failure must not stand in the way of trying again.
    const HRESULT known = recording->known_failure();
    // If a write has already returned error A and closing returns A again, the new start goes
    // ahead; if closing returns a different error B, B is the answer. The slot is emptied either
    // way, so the next attempt is not held up.
    if (const HRESULT result = CloseAVIStream(); FAILED(result) && result != known) return result;
  }
  const auto dib = Dib::at(block);
  if (!dib) return AVIERR_BADFORMAT;
  Recording& started = recording.emplace(dib->pixels);
  // The caller's header changes only once the file and its streams are there to take it.
  if (const HRESULT result = started.open(file, frames_per_second); FAILED(result)) return result;
  state_colour_count(block, *dib);
  return started.set_format(*dib);
}

HRESULT WriteAVIStream(const void* dib) { return record(&Recording::write, dib); }

HRESULT ChangePaletteAVIStream(const void* dib) { return record(&Recording::change_palette, dib); }

HRESULT CloseAVIStream() {
  const HRESULT result = recording ? recording->finish() : S_OK;
  // Emptied even when finishing failed, so that a failed file does not block later recordings.
  recording.reset();
  return result;
}

}  // namespace rekon
