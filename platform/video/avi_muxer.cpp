#include "platform/video/avi_muxer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace rekon {
namespace {

// Whether the file could be opened for writing, found without making it or cutting it short.
bool writable(const std::string& name) {
  if (name.empty()) return false;
  // Without O_NONBLOCK a pipe would wait here for a reader; ENXIO says that it has none yet.
  if (const int existing = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); existing >= 0) {
    ::close(existing);
    return true;
  }
  if (errno == ENXIO) return true;
  if (errno != ENOENT) return false;
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  return faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

HRESULT AviMuxer::open(const char* name) {
  AVFormatContext* file = nullptr;
  if (avformat_alloc_output_context2(&file, nullptr, "avi", nullptr) < 0) return E_OUTOFMEMORY;
  file_.reset(file);
  // Bottom row first is what every player expects of uncompressed frames.
  if (av_opt_set_int(file->priv_data, "flipped_raw_rgb", 1, 0) < 0) return E_FAIL;
  name_ = name;
  return writable(name_) ? S_OK : AVIERR_FILEOPEN;
}

HRESULT AviMuxer::start(const Compressor& compressor, const AVISTREAMINFO& info) {
  AVStream* stream = avformat_new_stream(file_.get(), nullptr);
  if (!stream || !compressor.describe(*stream->codecpar)) return status_ = E_OUTOFMEMORY;
  stream->time_base = {info.scale, info.rate};
  stream->avg_frame_rate = {info.rate, info.scale};
  if (avio_open(&file_->pb, file_url(name_).c_str(), AVIO_FLAG_WRITE) < 0) {
    return status_ = AVIERR_FILEOPEN;
  }
  const int result = avformat_write_header(file_.get(), nullptr);
  started_ = result >= 0;
  return settle(result);
}

HRESULT AviMuxer::append(AVPacket& packet) {
  if (FAILED(status_)) return status_;
  packet.pts = packet.dts = frame_count_;
  packet.duration = 1;
  if (SUCCEEDED(settle(av_write_frame(file_.get(), &packet)))) ++frame_count_;
  return status_;
}

HRESULT AviMuxer::finish() {
  if (started_) settle(av_write_trailer(file_.get()));
  if (avio_closep(&file_->pb) < 0) status_ = AVIERR_FILEWRITE;
  return status_;
}

// Flushes, so that a full disk is reported by the call that filled it.
HRESULT AviMuxer::settle(int write_result) {
  avio_flush(file_->pb);
  if (write_result < 0 || file_->pb->error < 0) status_ = AVIERR_FILEWRITE;
  return status_;
}

}  // namespace rekon
