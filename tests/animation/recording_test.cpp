/*
 * Records movies through the AVI functions and reads them back, either as pictures through
 * MovieReader or as header and index facts through Summary. Most tests use the fixture's folder
 * and its uncompressed frames, for which the pixels must come back exactly. The rest cover
 * refusals and failed writes, checking both the result code and what is left on disk or open
 * afterwards. The recorder has one current stream for the process, so the order of start, write
 * and close calls matters throughout.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/video/ffmpeg.h"
#include "platform/video/movie_reader.h"
#include "tests/animation/movies.h"

namespace rekon {
namespace {

using testing::ElementsAre;

// Odd widths leave padding in the rows, and sizes that are not whole blocks of the default
// compressor are cut from larger frames. No bitmap here states its biSizeImage.
const Shape kShapes[] = {
    {1, 37, 5},
    {4, 13, 6},
    {8, 16, 12},
    {8, 1, 1},
    {16, 7, 5},
    {16, 2, 3},
    {24, 33, 17},
    {24, 13, 7},
    {32, 6, 5},
    {8, 10, -9},
    {24, 9, -6},
    {.depth = 8, .colours = 5},
    {.depth = 24, .colours = 3},
    {.depth = 4, .core = true},
    {.depth = 24, .core = true},
};

std::vector<Picture> pictures_of(const std::string& file) {
  std::vector<Picture> pictures;
  // The reader ends the loop by returning an empty picture. All pictures are held at once, so
  // recordings here should stay short.
  for (MovieReader reader(file); auto picture = reader.next();) pictures.push_back(*picture);
  return pictures;
}

// The largest difference in any channel of any pixel that the bitmap has.
int distance(const Picture& picture, const Shape& shape, const Bitmap& bitmap) {
  int largest = 0;
  for (int i = 0; i < std::ssize(bitmap.pixels); ++i) {
    // Turns an index in the bitmap into one in the picture, whose rows may be longer: with widths
    // 13 and 16, i = 14 is row 1, column 1, so pixel 17. A picture that is too small makes at()
    // throw.
    const Colour read = picture.pixels.at(i / shape.width * picture.width + i % shape.width);
    for (const auto channel : {red_of, green_of, blue_of}) {
      largest = std::max(largest, std::abs(channel(read) - channel(bitmap.pixels[i])));
    }
  }
  return largest;
}

// What the headers and the index say.
struct Summary {
  explicit Summary(const std::string& name) {
    AVFormatContext* opened = nullptr;
    // A file that does not open leaves the defaults, so the expectations fail on their values and
    // nothing dereferences a null context.
    if (avformat_open_input(&opened, name.c_str(), nullptr, nullptr) < 0) return;
    const Owned<AVFormatContext> file(opened);
    AVStream* stream = file->streams[0];
    codec = stream->codecpar->codec_id;
    width = stream->codecpar->width;
    height = stream->codecpar->height;
    frames = stream->nb_frames;
    rate = av_q2d(stream->avg_frame_rate);
    for (int i = 0; i < avformat_index_get_entries_count(stream); ++i) {
      // One letter per index entry, so "K..K" is four frames with the first and last as key
      // frames.
      index += avformat_index_get_entry(stream, i)->flags & AVINDEX_KEYFRAME ? 'K' : '.';
    }
  }

  AVCodecID codec = AV_CODEC_ID_NONE;
  int width = 0;
  int height = 0;
  int frames = 0;
  double rate = 0;
  std::string index;
};

// While it lives, no file of this process grows past `room` bytes.
class FullDisk {
 public:
  // Growing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error that the recorder can report.
  explicit FullDisk(rlim_t room) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &before_);
    // Only the soft limit is lowered. The hard one stays, as an ordinary process could not raise
    // it again in the destructor.
    const rlimit limit{room, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    // The limit goes back before the signal handler, so no write meets the limit with the default
    // action in force.
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  void (*handler_)(int);
  rlimit before_;
};

// First in the program, so that it meets the settings untouched.
TEST(DefaultSettings, CompressWithEveryFrameAKeyFrame) {
  // There is no fixture folder here, so the process number keeps concurrent runs apart.
  const std::string file = testing::TempDir() + "default-" + std::to_string(getpid()) + ".avi";
  EXPECT_EQ(SetAVICompressionOptions(HWND{}), 0);  // Cancelled, for want of a dialog.
  Bitmap bitmap;
  ASSERT_EQ(InitAVIStream(bitmap.dib(), file.c_str(), 25), S_OK);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(WriteAVIStream(bitmap.dib()), S_OK);
  EXPECT_EQ(CloseAVIStream(), S_OK);

  const Summary summary(file);
  std::filesystem::remove(file);
  EXPECT_EQ(summary.codec, AV_CODEC_ID_MSVIDEO1);
  EXPECT_EQ(summary.frames, 3);
  EXPECT_EQ(summary.rate, 25);
  EXPECT_EQ(summary.index, "KKK");
}

using Recording = MovieTest;

TEST_F(Recording, EveryKindOfBitmapReadsBackAcrossAPaletteChange) {
  for (const FOURCC handler : {kFullFrames, kDefaultCompressor}) {
    ASSERT_EQ(choose_handler(handler), 0);
    const bool exact = handler == kFullFrames;
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(testing::Message() << "shape " << &shape - kShapes << ", exact " << exact);
      std::vector<Bitmap> frames;
      // n / 2 gives the tints 0, 0, 1, 1, so the colours change at frame 2 while the phase moves
      // with every frame.
      for (int n = 0; n < 4; ++n) frames.emplace_back(shape, n, n / 2);
      ASSERT_EQ(InitAVIStream(frames[0].dib(), file.c_str(), 10), S_OK);
      for (int n = 0; n < 4; ++n) {
        if (n == 2) {
          // The new colours must be announced before the frame that uses them, because the table
          // inside a written frame is ignored, as the next test shows.
          ASSERT_EQ(ChangePaletteAVIStream(frames[n].dib()), S_OK);
        }
        ASSERT_EQ(WriteAVIStream(frames[n].dib()), S_OK);
      }
      ASSERT_EQ(CloseAVIStream(), S_OK);

      const Summary summary(file);
      EXPECT_EQ(summary.frames, 4);
      EXPECT_EQ(summary.index, "KKKK");
      EXPECT_EQ(summary.width, shape.width);
      EXPECT_EQ(summary.height, std::abs(shape.height));
      const auto pictures = pictures_of(file);
      ASSERT_EQ(pictures.size(), 4u);
      for (int n = 0; n < 4; ++n) {
        // Ten frames a second puts frame n at 100 * n milliseconds.
        EXPECT_EQ(pictures[n].time, std::chrono::milliseconds(100 * n));
        EXPECT_EQ(pictures[n].width, shape.width);
        EXPECT_EQ(pictures[n].height, std::abs(shape.height));
        if (exact) {
          EXPECT_EQ(pictures[n].pixels, frames[n].pixels) << "frame " << n;
        } else {
          // The default compressor loses detail, so each channel may be off by up to 16 of 255.
          EXPECT_LE(distance(pictures[n], shape, frames[n]), 16) << "frame " << n;
        }
      }
    }
  }
}

TEST_F(Recording, AFramesOwnColourTableChangesNothing) {
  ASSERT_EQ(InitAVIStream(Bitmap().dib(), file.c_str(), 10), S_OK);
  // The same indices as the first bitmap but the colours of tint 1; the picture must still show
  // those of tint 0.
  ASSERT_EQ(WriteAVIStream(Bitmap({}, 0, 1).dib()), S_OK);
  ASSERT_EQ(CloseAVIStream(), S_OK);
  EXPECT_EQ(pictures_of(file).at(0).pixels, Bitmap().pixels);
}

TEST_F(Recording, OnlyAMissingColourCountIsFilledIn) {
  for (const auto& [depth, given, expected] :
       {std::array{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {8, 5, 5}, {24, 0, 0}}) {
    Bitmap bitmap({.depth = depth, .colours = given});
    ASSERT_EQ(InitAVIStream(bitmap.dib(), file.c_str(), 10), S_OK);
    // Starting writes the count into the caller's own header: 1 << depth where a table is needed
    // and none was stated, otherwise the given value.
    EXPECT_EQ(bitmap.header().biClrUsed, static_cast<unsigned>(expected));
  }
  Bitmap unrecorded;
  EXPECT_EQ(InitAVIStream(unrecorded.dib(), (folder / "no/movie.avi").c_str(), 10),
            AVIERR_FILEOPEN);
  // A start that fails must leave the caller's header as it was.
  EXPECT_EQ(unrecorded.header().biClrUsed, 0u);
}

TEST_F(Recording, TheChosenKeyFrameIntervalIsUsed) {
  choose_handler(kDefaultCompressor, 3);
  Bitmap still;
  ASSERT_EQ(InitAVIStream(still.dib(), file.c_str(), 10), S_OK);
  for (int n = 0; n < 7; ++n) ASSERT_EQ(WriteAVIStream(still.dib()), S_OK);
  ASSERT_EQ(CloseAVIStream(), S_OK);
  // An interval of 3 makes frames 0, 3 and 6 of the seven key frames. The picture never changes,
  // so the key frames come from the interval and not from the content.
  EXPECT_EQ(Summary(file).index, "K..K..K");
}

TEST_F(Recording, ARefusedChoiceKeepsTheSettings) {
  EXPECT_EQ(choose_handler(fourcc("none")), 1);
  EXPECT_THAT(messages, ElementsAre("Invalid compressor choice, using previous compressor"));
  record(file, 1);
  // Raw video shows that the choice made in SetUp is still in force.
  EXPECT_EQ(Summary(file).codec, AV_CODEC_ID_RAWVIDEO);
}

TEST_F(Recording, AChoiceLeavesTheOpenRecordingAlone) {
  Bitmap bitmap;
  ASSERT_EQ(InitAVIStream(bitmap.dib(), file.c_str(), 10), S_OK);
  choose_handler(kDefaultCompressor);
  EXPECT_EQ(WriteAVIStream(bitmap.dib()), S_OK);
  EXPECT_EQ(CloseAVIStream(), S_OK);
  // The default compressor is lossy, so an exact match means the recording kept the uncompressed
  // setting it started with.
  EXPECT_EQ(pictures_of(file).at(0).pixels, bitmap.pixels);
}

TEST_F(Recording, ASecondStartFinishesTheFirstFile) {
  ASSERT_EQ(InitAVIStream(Bitmap().dib(), file.c_str(), 10), S_OK);
  ASSERT_EQ(WriteAVIStream(Bitmap().dib()), S_OK);
  // Starts a recording while the first is open. The first file must get its index then, as nothing
  // else closes it.
  record(folder / "second.avi", 2, {.depth = 24});
  EXPECT_EQ(Summary(file).frames, 1);
  EXPECT_EQ(Summary(file).index, "K");
  EXPECT_EQ(Summary(folder / "second.avi").index, "KK");
}

TEST_F(Recording, WritingNeedsAStream) {
  Bitmap bitmap;
  const auto expect_no_stream = [&] {
    EXPECT_EQ(WriteAVIStream(bitmap.dib()), AVIERR_NOSTREAM);
    EXPECT_EQ(ChangePaletteAVIStream(bitmap.dib()), AVIERR_NOSTREAM);
    // Closing with nothing open is not an error.
    EXPECT_EQ(CloseAVIStream(), S_OK);
  };
  record(file, 1);
  // Checked after a finished recording and again after each kind of refused start, since none of
  // them may leave a stream behind.
  expect_no_stream();
  EXPECT_EQ(InitAVIStream(bitmap.dib(), (folder / "no/movie.avi").c_str(), 10), AVIERR_FILEOPEN);
  expect_no_stream();
  EXPECT_EQ(InitAVIStream(bitmap.dib(), nullptr, 10), E_INVALIDARG);
  expect_no_stream();
  for (const int rate : {0, -1, 1001}) {
    EXPECT_EQ(InitAVIStream(bitmap.dib(), file.c_str(), rate), E_INVALIDARG);
    expect_no_stream();
  }
}

TEST_F(Recording, ARefusedStartLeavesTheDiskAsItWas) {
  struct Start {
    FOURCC handler;
    Shape shape;
    std::string name;
    int rate;
    HRESULT result;
  };
  const Start starts[] = {
      {kFullFrames, {}, "movie.avi", 0, E_INVALIDARG},
      {kDefaultCompressor, {}, "movie.avi", -1, E_INVALIDARG},
      {kFullFrames, {}, "movie.avi", 1001, E_INVALIDARG},
      {kFullFrames, {.height = 0}, "movie.avi", 10, AVIERR_BADFORMAT},
      // Wider than the default compressor takes.
      {kDefaultCompressor, {.width = 1 << 21, .height = 1}, "movie.avi", 10, AVIERR_NOCOMPRESSOR},
      {kFullFrames, {}, "no/movie.avi", 10, AVIERR_FILEOPEN},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(testing::Message() << "start " << &start - starts);
    choose_handler(start.handler);
    Bitmap bitmap(start.shape);
    const std::filesystem::path path = folder / start.name;
    const auto refuse = [&] {
      EXPECT_EQ(InitAVIStream(bitmap.dib(), path.c_str(), start.rate), start.result);
      EXPECT_EQ(CloseAVIStream(), S_OK);
    };
    // Each start is refused twice: first where no file exists, which must not create one, then
    // over an older file, which must keep its content. So the name may not be opened for writing
    // until the other checks have passed.
    refuse();
    EXPECT_FALSE(exists(path));
    // The folder "no" does not exist, so no older file can be put there.
    if (!exists(path.parent_path())) continue;

    std::ofstream(path) << "an older file";
    refuse();
    EXPECT_EQ((std::stringstream() << std::ifstream(path).rdbuf()).str(), "an older file");
    remove(path);
  }
}

TEST_F(Recording, BadBitmapsAreRefusedAndSpoilNothing) {
  using Header = BITMAPINFOHEADER;
  std::vector<Bitmap> bad;
  for (const auto spoil : std::initializer_list<void (*)(Header&)>{
           [](Header& h) { h.biSize = 20; },
           [](Header& h) { h.biWidth = -16; },
           [](Header& h) { h.biHeight = 0; },
           [](Header& h) { h.biHeight = INT32_MIN; },
           [](Header& h) { h.biBitCount = 7; },
           [](Header& h) { h.biCompression = 1; },
           [](Header& h) { h.biSizeImage = 16 * 12 - 1; },
           [](Header& h) { h.biClrUsed = 257; },
       }) {
    // Each change spoils one field of a valid 16 by 12 bitmap of 8 bits. Its pixels need 16 * 12 =
    // 192 bytes, so a stated size of 191 is too small, and 257 colours are more than 8 bits can
    // index. INT32_MIN has no positive counterpart to serve as a height.
    spoil(bad.emplace_back().header());
    EXPECT_EQ(InitAVIStream(bad.back().dib(), file.c_str(), 10), AVIERR_BADFORMAT) << bad.size();
  }
  EXPECT_EQ(InitAVIStream(nullptr, file.c_str(), 10), AVIERR_BADFORMAT);

  // This one is valid in itself and is added only after the refused starts. It takes 12 * 16 = 192
  // bytes, as many as the stream's frames, so it has to be refused for its shape.
  bad.emplace_back(Shape{.width = 12, .height = 16});
  Bitmap good;
  good.header().biSizeImage = 16 * 12;
  ASSERT_EQ(InitAVIStream(good.dib(), file.c_str(), 10), S_OK);
  for (Bitmap& bitmap : bad) EXPECT_EQ(WriteAVIStream(bitmap.dib()), AVIERR_BADFORMAT);
  EXPECT_EQ(WriteAVIStream(good.dib()), S_OK);
  EXPECT_EQ(CloseAVIStream(), S_OK);
  // The nine refused writes must leave no trace in the frame count.
  EXPECT_EQ(Summary(file).frames, 1);
}

TEST_F(Recording, AFullDiskIsReported) {
  Bitmap bitmap;
  const auto start = [&] { return InitAVIStream(bitmap.dib(), file.c_str(), 10); };
  const auto write = [&] { return WriteAVIStream(bitmap.dib()); };
  const auto on_full_disk = [&](const std::function<HRESULT()>& step) {
    // The limit is the file's present size, so any growth fails. It is lifted when the lambda
    // returns, after the step has run.
    const FullDisk full(std::filesystem::file_size(file));
    return step();
  };

  // On Linux each write to /dev/full fails for want of space, so the start itself reports it.
  EXPECT_EQ(InitAVIStream(bitmap.dib(), "/dev/full", 10), AVIERR_FILEWRITE);
  ASSERT_EQ(start(), S_OK) << "a failure that was reported does not hinder the next recording";

  EXPECT_EQ(on_full_disk(write), AVIERR_FILEWRITE);
  // The failure sticks to the stream: later writes and the close report it too, although there is
  // room again.
  EXPECT_EQ(write(), AVIERR_FILEWRITE) << "room that comes free does not fill the hole";
  EXPECT_EQ(CloseAVIStream(), AVIERR_FILEWRITE);

  // Here it is the index that does not fit.
  for (const auto& finish : {std::function<HRESULT()>(CloseAVIStream),
                             {[&] { return InitAVIStream(bitmap.dib(), "/dev/null", 10); }}}) {
    ASSERT_EQ(start(), S_OK);
    ASSERT_EQ(write(), S_OK);
    // The second way to finish is to start another recording, which closes the first. Writing to
    // /dev/null does not fail, so the error reported is that of the first file.
    EXPECT_EQ(on_full_disk(finish), AVIERR_FILEWRITE);
  }
}

TEST_F(Recording, AFileNameIsNeverTakenForAUrl) {
  const auto before = std::filesystem::current_path();
  // The name has to be relative to look like a URL: FFmpeg reads "pipe:2" as file descriptor 2,
  // while a full path would start with a slash.
  current_path(folder);
  record("pipe:2", 2);
  EXPECT_EQ(pictures_of("pipe:2").size(), 2u);
  current_path(before);
  EXPECT_TRUE(exists(folder / "pipe:2"));
}

}  // namespace
}  // namespace rekon
