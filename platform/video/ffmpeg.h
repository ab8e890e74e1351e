// FFmpeg's headers, and owners for its objects. Private to this folder.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace rekon {

struct FfmpegDeleter {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
  void operator()(AVFormatContext* file) const {
    if (file->iformat) return avformat_close_input(&file);
    avio_closep(&file->pb);
    avformat_free_context(file);
  }
};

template <typename T>
using Owned = std::unique_ptr<T, FfmpegDeleter>;

// FFmpeg opens URLs. A file's name must never pass for one.
inline std::string file_url(const std::string& name) { return "file:" + name; }

// Null when memory is short.
inline Owned<AVFrame> make_frame(AVPixelFormat format, int width, int height) {
  Owned<AVFrame> frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->format = format;
  frame->width = width;
  frame->height = height;
  return av_frame_get_buffer(frame.get(), 0) < 0 ? nullptr : std::move(frame);
}

template <typename Pixel>
Pixel* row_of(const AVFrame& frame, int y) {
  return reinterpret_cast<Pixel*>(frame.data[0] + std::ptrdiff_t{y} * frame.linesize[0]);
}

}  // namespace rekon
