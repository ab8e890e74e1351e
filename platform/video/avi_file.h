// Writing AVI files that hold one video stream.
//
// Open the file, create its stream, perhaps make a compressed stream over that, set the format of
// the one that will be written, write, and release the file. Streams belong to their file and end
// with it. Once a write to the disk has failed, every later frame and the release fail too.
//
// The file on the disk is made, or an older one cut short, only once its format is set, so a
// recording that is refused before then leaves the disk as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/unknown.h"
#include "platform/video/dib.h"

namespace rekon {

using FOURCC = std::uint32_t;
constexpr FOURCC fourcc(const char (&code)[5]) {
  return code[0] | code[1] << 8 | code[2] << 16 | code[3] << 24;
}

inline constexpr FOURCC kVideoStream = fourcc("vids");
inline constexpr FOURCC kPaletteChange = fourcc("01pc");

// The handlers that there are.
inline constexpr FOURCC kFullFrames = fourcc("DIB ");
inline constexpr FOURCC kDefaultCompressor = fourcc("msvc");

inline constexpr HRESULT AVIERR_BADFORMAT = static_cast<HRESULT>(0xA0010001);
inline constexpr HRESULT AVIERR_FILEOPEN = static_cast<HRESULT>(0xA0010002);
inline constexpr HRESULT AVIERR_FILEWRITE = static_cast<HRESULT>(0xA0010003);
inline constexpr HRESULT AVIERR_NOCOMPRESSOR = static_cast<HRESULT>(0xA0010004);
inline constexpr HRESULT AVIERR_NOSTREAM = static_cast<HRESULT>(0xA0010005);

struct AVISTREAMINFO {
  FOURCC type;
  FOURCC handler;
  int scale;  // The stream shows `rate` frames in `scale` seconds, at most 1000 in a second.
  int rate;
  std::size_t suggested_buffer_size;  // A hint: the file states the size of its largest frame.
};

enum : unsigned { AVICOMPRESSF_KEYFRAMES = 1 << 0, AVICOMPRESSF_VALID = 1 << 1 };

struct AVICOMPRESSOPTIONS {
  FOURCC type;
  FOURCC handler;
  int key_frame_interval;  // Counts with AVICOMPRESSF_KEYFRAMES; 0 for the first frame alone.
  int quality;             // A hint: the default compressor has one quality only.
  unsigned flags;
};

inline constexpr std::uint8_t PC_NOCOLLAPSE = 4;

// Only the entries in use are written.
struct AVIPALCHANGE {
  struct Entry {
    std::uint8_t red, green, blue, flags;
  };

  std::uint8_t first_entry;
  std::uint8_t entry_count;  // 0 stands for 256.
  std::uint16_t flags;
  Entry entries[kMaxColours];
};

struct AviFile;
struct AviStream;

enum : unsigned { OF_CREATE = 1 << 0, OF_WRITE = 1 << 1 };

// `mode` must be OF_CREATE | OF_WRITE. Fails with AVIERR_FILEOPEN when the file could not be
// written. Like the next two, it leaves `*out` alone when it fails.
HRESULT AVIFileOpenA(AviFile** out, const char* name, unsigned mode);
HRESULT AVIFileCreateStreamA(AviFile* file, AviStream** out, const AVISTREAMINFO& info);
HRESULT AVIMakeCompressedStream(AviStream** out, AviStream* raw, const AVICOMPRESSOPTIONS& options);

// `format` is a DIB's header and colour table. It is set once, at position 0.
HRESULT AVIStreamSetFormat(AviStream* stream, int position, const void* format, std::size_t size);

// Appends the pixels of one frame; `position` must be the number of frames so far.
HRESULT AVIStreamWrite(AviStream* stream, int position, const std::uint8_t* bits, std::size_t size);

// Takes an AVIPALCHANGE under kPaletteChange. It holds from the next frame on, for the whole file,
// compressed or not.
HRESULT AVIStreamWriteData(AviStream* stream, FOURCC code, const void* data, std::size_t size);

// Writes the index and frees the file. Success means that everything written reached it.
HRESULT AVIFileRelease(AviFile* file);

}  // namespace rekon
