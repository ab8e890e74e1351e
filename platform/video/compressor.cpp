#include "platform/video/compressor.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace rekon {
namespace {

class FullFrames final : public Compressor {
 public:
  explicit FullFrames(const PixelLayout& layout) : layout_(layout) {}

  bool describe(AVCodecParameters& stream) const override {
    stream.codec_type = AVMEDIA_TYPE_VIDEO;
    stream.codec_id = AV_CODEC_ID_RAWVIDEO;
    stream.format = layout_.indexed() ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_NONE;
    stream.bits_per_coded_sample = layout_.depth;
    stream.width = layout_.width;
    stream.height = layout_.height;
    return true;
  }

  bool compress(const std::uint8_t* bits, const Palette& palette, AVPacket& packet) override {
    if (av_new_packet(&packet, static_cast<int>(layout_.size())) < 0) return false;
    packet.flags |= AV_PKT_FLAG_KEY;
    std::uint8_t* out = packet.data;
    for (int y = layout_.height - 1; y >= 0; --y) {
      out = std::copy_n(layout_.row(bits, y), layout_.stride(), out);
    }
    if (!layout_.indexed()) return true;

    // The muxer puts the first palette in the header, and writes a change whenever one differs.
    std::uint8_t* colours = av_packet_new_side_data(&packet, AV_PKT_DATA_PALETTE, sizeof palette);
    if (colours) std::memcpy(colours, palette.data(), sizeof palette);
    return colours != nullptr;
  }

 private:
  PixelLayout layout_;
};

class Blocks final : public Compressor {
 public:
  static constexpr int kSide = 4;

  Blocks(const PixelLayout& layout, Owned<AVCodecContext> codec)
      : layout_(layout), codec_(std::move(codec)) {}

  bool describe(AVCodecParameters& stream) const override {
    if (avcodec_parameters_from_context(&stream, codec_.get()) < 0) return false;
    stream.width = layout_.width;
    stream.height = layout_.height;
    return true;
  }

  bool compress(const std::uint8_t* bits, const Palette& palette, AVPacket& packet) override {
    const auto frame = make_frame(codec_->pix_fmt, codec_->width, codec_->height);
    if (!frame) return false;
    for (int y = 0; y < frame->height; ++y) {
      const std::uint8_t* in = layout_.row(bits, std::min(y, layout_.height - 1));
      auto* out = row_of<std::uint16_t>(*frame, y);
      for (int x = 0; x < frame->width; ++x) {
        const Colour colour = layout_.colour_at(in, std::min(x, layout_.width - 1), palette);
        out[x] = red_of(colour) >> 3 << 10 | green_of(colour) >> 3 << 5 | blue_of(colour) >> 3;
      }
    }
    return avcodec_send_frame(codec_.get(), frame.get()) >= 0 &&
           avcodec_receive_packet(codec_.get(), &packet) >= 0;
  }

 private:
  PixelLayout layout_;
  Owned<AVCodecContext> codec_;
};

}  // namespace

std::unique_ptr<Compressor> Compressor::full_frames(const PixelLayout& layout) {
  return std::make_unique<FullFrames>(layout);
}

std::unique_ptr<Compressor> Compressor::blocks(const PixelLayout& layout,
                                               const AVICOMPRESSOPTIONS& options) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
  Owned<AVCodecContext> codec(encoder ? avcodec_alloc_context3(encoder) : nullptr);
  if (!codec) return nullptr;
  codec->pix_fmt = AV_PIX_FMT_RGB555;
  codec->width = FFALIGN(layout.width, Blocks::kSide);
  codec->height = FFALIGN(layout.height, Blocks::kSide);
  codec->time_base = {1, 1};  // Demanded but not used: the muxer times the packets.
  // This encoder takes keyint_min for the number of frames between two key frames.
  const bool periodic = (options.flags & AVICOMPRESSF_KEYFRAMES) && options.key_frame_interval > 0;
  codec->keyint_min = periodic ? options.key_frame_interval - 1 : INT_MAX;
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return nullptr;
  return std::make_unique<Blocks>(layout, std::move(codec));
}

}  // namespace rekon
