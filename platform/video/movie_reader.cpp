#include "platform/video/movie_reader.h"

#include <algorithm>

#include "platform/video/ffmpeg.h"

namespace rekon {

class MovieReader::Decoder {
 public:
  bool open(const std::string& name) {
    AVFormatContext* file = nullptr;
    const AVInputFormat* avi = av_find_input_format("avi");
    if (avformat_open_input(&file, file_url(name).c_str(), avi, nullptr) < 0) return false;
    file_.reset(file);

    const AVCodec* decoder = nullptr;
    const auto is_video = [](const AVStream* stream) {
      return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    };
    AVStream** const end = file->streams + file->nb_streams;
    if (AVStream** video = std::find_if(file->streams, end, is_video); video != end) {
      stream_ = *video;
      decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
    }
    if (!decoder) return false;

    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_ || !packet_ || !frame_) return false;
    codec_->max_pixels = kMaxPixels;
    if (avcodec_parameters_to_context(codec_.get(), stream_->codecpar) < 0) return false;
    if (const int side = block_side(stream_->codecpar->codec_id); side > 1) {
      // The decoder is told the size of the blocks, and its pictures are cut to the stated size.
      shown_ = {codec_->width, codec_->height};
      codec_->width = FFALIGN(codec_->width, side);
      codec_->height = FFALIGN(codec_->height, side);
    }
    return avcodec_open2(codec_.get(), decoder, nullptr) >= 0;
  }

  // Leaves the next frame in `frame_`.
  bool decode() {
    int result;
    while ((result = avcodec_receive_frame(codec_.get(), frame_.get())) == AVERROR(EAGAIN)) {
      if (!feed()) return false;
    }
    if (result < 0) return false;
    if (!shown_) return true;
    frame_->crop_right = std::max(frame_->width - shown_->width, 0);
    frame_->crop_bottom = std::max(frame_->height - shown_->height, 0);
    return av_frame_apply_cropping(frame_.get(), AV_FRAME_CROP_UNALIGNED) >= 0;
  }

  std::optional<Picture> picture() {
    const int width = frame_->width;
    const int height = frame_->height;
    scaler_.reset(sws_getCachedContext(scaler_.release(), width, height,
                                       static_cast<AVPixelFormat>(frame_->format), width, height,
                                       AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // The scaler may write past the end of a row, which a frame of FFmpeg's own has room for.
    const auto converted = make_frame(AV_PIX_FMT_RGB32, width, height);
    if (!scaler_ || !converted) return std::nullopt;
    if (sws_scale_frame(scaler_.get(), converted.get(), frame_.get()) < 0) return std::nullopt;

    Picture picture{time(), width, height, std::vector<Colour>(width * height)};
    auto out = picture.pixels.begin();
    for (int y = 0; y < height; ++y) {
      const auto* row = row_of<std::uint32_t>(*converted, y);
      out = std::transform(row, row + width, out, [](Colour argb) { return argb & 0xFFFFFF; });
    }
    return picture;
  }

 private:
  // A stream whose codec works on whole blocks states the size of its pictures, and its frames
  // hold the blocks that cover them, with the last ones filled out.
  static int block_side(AVCodecID codec) { return codec == AV_CODEC_ID_MSVIDEO1 ? 4 : 1; }

  // At the end of the file, asks the codec for the frames that it still holds.
  bool feed() {
    do {
      av_packet_unref(packet_.get());
      if (av_read_frame(file_.get(), packet_.get()) < 0) {
        return avcodec_send_packet(codec_.get(), nullptr) >= 0;
      }
    } while (packet_->stream_index != stream_->index || packet_->size == 0);
    return avcodec_send_packet(codec_.get(), packet_.get()) >= 0;
  }

  // A frame that states no time, or one out of range, is due at once.
  std::chrono::microseconds time() const {
    const std::int64_t stamp = std::max<std::int64_t>(frame_->best_effort_timestamp, 0);
    const std::int64_t time = av_rescale_q(stamp, stream_->time_base, {1, std::micro::den});
    return std::chrono::microseconds(std::max<std::int64_t>(time, 0));
  }

  Owned<AVFormatContext> file_;
  const AVStream* stream_ = nullptr;
  struct Size {
    int width;
    int height;
  };
  std::optional<Size> shown_;  // For a codec of blocks alone.
  Owned<AVCodecContext> codec_;
  Owned<AVPacket> packet_{av_packet_alloc()};
  Owned<AVFrame> frame_{av_frame_alloc()};
  Owned<SwsContext> scaler_;
};

MovieReader::MovieReader(const std::string& name) : decoder_(std::make_unique<Decoder>()) {
  if (!decoder_->open(name)) decoder_.reset();
}

MovieReader::~MovieReader() = default;

std::optional<Picture> MovieReader::next() {
  return decoder_ && decoder_->decode() ? decoder_->picture() : std::nullopt;
}

}  // namespace rekon
