// Lays packets into an AVI file and keeps track of whether they arrived. Private to this folder.
#pragma once

#include <string>

#include "platform/video/compressor.h"

namespace rekon {

class AviMuxer {
 public:
  // In this order. `open` only checks that the file could be written; `start` makes it, or cuts
  // it short, and writes the headers, and `finish` writes the index.
  HRESULT open(const char* name);
  HRESULT start(const Compressor& compressor, const AVISTREAMINFO& info);
  HRESULT append(AVPacket& packet);
  HRESULT finish();

  int frame_count() const { return frame_count_; }

 private:
  HRESULT settle(int write_result);

  std::string name_;
  Owned<AVFormatContext> file_;
  bool started_ = false;
  int frame_count_ = 0;
  HRESULT status_ = S_OK;  // A failure stays: the file has a hole from then on.
};

}  // namespace rekon
