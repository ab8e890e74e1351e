#include "platform/video/avi_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/video/avi_muxer.h"

namespace rekon {

struct AviStream {
  AviFile* file;
  std::optional<AVICOMPRESSOPTIONS> compression;
};

// The two streams are two ways in to the one stream on the disk.
struct AviFile {
  AviMuxer muxer;
  AVISTREAMINFO info;
  std::optional<AviStream> raw;
  std::optional<AviStream> compressed;

  // Set with the format.
  const AviStream* formatted = nullptr;
  std::unique_ptr<Compressor> compressor;
  std::size_t frame_size = 0;
  Palette palette{};
};

namespace {

// The muxer would quietly store another rate in place of a higher one.
constexpr std::int64_t kMaxFramesPerSecond = 1000;

}  // namespace

HRESULT AVIFileOpenA(AviFile** out, const char* name, unsigned mode) {
  if (!name || mode != (OF_CREATE | OF_WRITE)) return E_INVALIDARG;
  auto file = std::make_unique<AviFile>();
  if (const HRESULT result = file->muxer.open(name); FAILED(result)) return result;
  *out = file.release();
  return S_OK;
}

HRESULT AVIFileCreateStreamA(AviFile* file, AviStream** out, const AVISTREAMINFO& info) {
  if (!file || file->raw || info.type != kVideoStream) return E_INVALIDARG;
  if (info.rate <= 0 || info.rate > kMaxFramesPerSecond * info.scale) return E_INVALIDARG;
  file->info = info;
  *out = &file->raw.emplace(AviStream{file, std::nullopt});
  return S_OK;
}

HRESULT AVIMakeCompressedStream(AviStream** out, AviStream* raw,
                                const AVICOMPRESSOPTIONS& options) {
  if (!raw) return AVIERR_NOSTREAM;
  if (raw->file->compressed || !(options.flags & AVICOMPRESSF_VALID)) return E_INVALIDARG;
  if (options.handler != kDefaultCompressor) return AVIERR_NOCOMPRESSOR;
  *out = &raw->file->compressed.emplace(AviStream{raw->file, options});
  return S_OK;
}

HRESULT AVIStreamSetFormat(AviStream* stream, int position, const void* format, std::size_t size) {
  if (!stream) return AVIERR_NOSTREAM;
  AviFile& file = *stream->file;
  if (position != 0 || file.compressor) return E_INVALIDARG;
  const auto dib = Dib::at(format);
  if (!dib || size < dib->format_size()) return AVIERR_BADFORMAT;

  file.compressor = stream->compression ? Compressor::blocks(dib->pixels, *stream->compression)
                                        : Compressor::full_frames(dib->pixels);
  if (!file.compressor) return AVIERR_NOCOMPRESSOR;
  file.formatted = stream;
  file.frame_size = dib->pixels.size();
  file.palette = dib->palette();
  return file.muxer.start(*file.compressor, file.info);
}

HRESULT AVIStreamWrite(AviStream* stream, int position, const std::uint8_t* bits,
                       std::size_t size) {
  if (!stream || stream != stream->file->formatted) return AVIERR_NOSTREAM;
  AviFile& file = *stream->file;
  if (!bits || position != file.muxer.frame_count()) return E_INVALIDARG;
  if (size < file.frame_size) return AVIERR_BADFORMAT;
  const Owned<AVPacket> packet(av_packet_alloc());
  if (!packet || !file.compressor->compress(bits, file.palette, *packet)) return E_OUTOFMEMORY;
  return file.muxer.append(*packet);
}

HRESULT AVIStreamWriteData(AviStream* stream, FOURCC code, const void* data, std::size_t size) {
  if (!stream || !stream->file->formatted) return AVIERR_NOSTREAM;
  constexpr std::size_t kHead = offsetof(AVIPALCHANGE, entries);
  if (code != kPaletteChange || !data || size < kHead || size > sizeof(AVIPALCHANGE)) {
    return E_INVALIDARG;
  }
  AVIPALCHANGE change;
  std::memcpy(&change, data, size);

  // A block without entries has the count 0 as well, so the size has the last word.
  const std::size_t stated = change.entry_count ? change.entry_count : kMaxColours;
  const std::size_t count = std::min(stated, (size - kHead) / sizeof(AVIPALCHANGE::Entry));
  if (change.first_entry + count > kMaxColours) return E_INVALIDARG;
  std::transform(change.entries, change.entries + count,
                 stream->file->palette.begin() + change.first_entry,
                 [](const auto& entry) { return rgb(entry.red, entry.green, entry.blue); });
  return S_OK;
}

HRESULT AVIFileRelease(AviFile* file) {
  const std::unique_ptr<AviFile> owned(file);
  return owned ? owned->muxer.finish() : S_OK;
}

}  // namespace rekon
