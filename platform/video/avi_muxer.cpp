#include "platform/video/avi_muxer.h"

namespace rekon {

HRESULT AviMuxer::open(const char* name) {
  AVFormatContext* file = nullptr;
  if (avformat_alloc_output_context2(&file, nullptr, "avi", nullptr) < 0) return E_OUTOFMEMORY;
  file_.reset(file);
  // Bottom row first is what every player expects of uncompressed frames.
  if (av_opt_set_int(file->priv_data, "flipped_raw_rgb", 1, 0) < 0) return E_FAIL;
  return avio_open(&file->pb, file_url(name).c_str(), AVIO_FLAG_WRITE) < 0 ? AVIERR_FILEOPEN : S_OK;
}

HRESULT AviMuxer::start(const Compressor& compressor, const AVISTREAMINFO& info) {
  AVStream* stream = avformat_new_stream(file_.get(), nullptr);
  if (!stream || !compressor.describe(*stream->codecpar)) return status_ = E_OUTOFMEMORY;
  stream->time_base = {info.scale, info.rate};
  stream->avg_frame_rate = {info.rate, info.scale};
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
