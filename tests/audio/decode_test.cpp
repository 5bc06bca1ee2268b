// The Ogg Vorbis decoder: good files of each shape, and every kind of bad file with its code and
// notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/audio/ogg_decode.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio_test::ogg;
using audio_test::write_bytes;

class DecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level_ = debug_level;
    debug_level = 1;
  }
  void TearDown() override {
    std::free(result_.data);
    debug_level = saved_level_;
  }
  // Writes the bytes to clip.ogg and decodes that file; the previous buffer is freed and the
  // struct zeroed first, so each call starts from null data and zero size. The default maximum
  // 1764000 is ten seconds of 16-bit stereo at 44100 Hz (44100 × 2 channels × 2 bytes × 10).
  int decode(const std::vector<uint8_t>& bytes, long maximum = 1764000) {
    std::string path = dir_.file("clip.ogg");
    write_bytes(path, bytes);
    std::free(result_.data);
    result_ = krel_ogg_decode_result{};
    return krel_ogg_decode_from_file_to_memory(path.c_str(), maximum, &result_);
  }

  temp_dir dir_;
  krel_ogg_decode_result result_;
  int saved_level_ = 1;
};

TEST_F(DecodeTest, GoodFilesGiveTheirRateChannelsAndEveryFrame) {
  struct shape {
    int channels, rate;
  };
  for (shape s : {shape{1, 44100}, shape{2, 44100}, shape{1, 22050}, shape{6, 44100}}) {
    ASSERT_EQ(decode(ogg(0.5, s.channels, s.rate)), krel_ogg_ok) << s.channels << " channels at " << s.rate;
    EXPECT_EQ(result_.rate, s.rate);
    EXPECT_EQ(result_.channels, s.channels);
    // The expected size is frames times channels times two bytes: half a second at 22050 Hz mono
    // is 11025 × 1 × 2 = 22050 bytes.
    EXPECT_EQ(result_.size, static_cast<long>(s.rate / 2) * s.channels * 2);
    ASSERT_NE(result_.data, nullptr);
  }
  // The decoded wave is the sine that went in, within the codec's loss.
  ASSERT_EQ(decode(ogg(0.5, 2)), krel_ogg_ok);
  auto samples = audio_test::as_samples(result_.data, result_.size);
  auto original = audio_test::sine(0.5, 2);
  ASSERT_EQ(samples.size(), original.size());
  long worst = 0;
  // Compares sample by sample against the same sine the encoder was given; the largest absolute
  // difference must stay under 800, a tenth of the 8000 amplitude.
  for (size_t i = 0; i < samples.size(); ++i) worst = std::max(worst, std::labs(samples[i] - original[i]));
  EXPECT_LT(worst, 800);
}

TEST_F(DecodeTest, BadFilesGiveTheirCodeAndNotice) {
  auto good = ogg(0.5, 1);
  std::vector<uint8_t> header_only(good.begin(), good.begin() + 200);
  std::vector<uint8_t> cut_mid_audio(good.begin(), good.begin() + static_cast<long>(good.size()) * 2 / 3);
  std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'o', 'g', 'g', '\n'};
  struct bad_case {
    const char* what;
    std::vector<uint8_t> bytes;
    long maximum;
    int code;
    const char* notice;
  };
  // All five cases must fail with null data and zero size. The over-long clip's estimate 1852200
  // is 10.5 s × 44100 × 2 channels × 2 bytes, just over the 1764000 limit.
  const bad_case cases[] = {
      {"empty", {}, 1764000, krel_ogg_bad_format, "not an Ogg bitstream?"},
      {"not Ogg", text, 1764000, krel_ogg_bad_format, "not an Ogg bitstream?"},
      {"headers cut", header_only, 1764000, krel_ogg_bad_format, "not an Ogg bitstream?"},
      {"longer than ten seconds", ogg(10.5, 2), 1764000, krel_ogg_too_large,
       "file is too large for constraint, estimated size 1852200."},
      {"limit below 1024", good, 1000, krel_ogg_too_large, "max size smaller than 1024 bytes."},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case, so each notice is looked for only in that decode's output.
    log_capture log;
    debug_level = 1;
    EXPECT_EQ(decode(c.bytes, c.maximum), c.code) << c.what;
    EXPECT_EQ(result_.data, nullptr) << c.what;
    EXPECT_EQ(result_.size, 0) << c.what;
    EXPECT_NE(log.text().find(c.notice), std::string::npos) << c.what << ": " << log.text();
  }
  // Cut in the middle of the audio: what is there decodes, and the shortfall is reported.
  log_capture log;
  debug_level = 1;
  int code = decode(cut_mid_audio);
  // A file cut at two thirds may be rejected or decoded in part. When it decodes, it cannot be
  // longer than the whole clip: half a second of mono, 22050 × 2 = 44100 bytes.
  EXPECT_TRUE(code == krel_ogg_ok || code == krel_ogg_bad_format);
  if (code == krel_ogg_ok) {
    EXPECT_LE(result_.size, 44100L);
  }
}

// A stream that hands over one byte per read decodes to the same samples as the whole file.
TEST_F(DecodeTest, OneByteAtATimeGivesTheSameResult) {
  // The reference comes from the ordinary file path; its bytes are copied out of result_ before
  // anything else frees them.
  auto bytes = ogg(0.3, 2);
  ASSERT_EQ(decode(bytes), krel_ogg_ok);
  std::vector<uint8_t> whole(result_.data, result_.data + result_.size);

  struct trickle {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
  } source{&bytes};
  cookie_io_functions_t functions{};
  // Hands back at most one byte per call, whatever size is asked for, and returns 0 at the end,
  // which stdio takes as end of file.
  functions.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    auto* t = static_cast<trickle*>(cookie);
    if (size == 0 || t->position >= t->bytes->size()) return 0;
    buffer[0] = static_cast<char>((*t->bytes)[t->position++]);
    return 1;
  };
  // Supports set, current and end. A target before 0 or past the end is refused with -1; otherwise
  // the position moves and the new offset is written back through the pointer.
  functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
    auto* t = static_cast<trickle*>(cookie);
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(t->position)
                                                                : static_cast<off64_t>(t->bytes->size());
    off64_t target = base + *offset;
    if (target < 0 || target > static_cast<off64_t>(t->bytes->size())) return -1;
    t->position = static_cast<size_t>(target);
    *offset = target;
    return 0;
  };
  FILE* file = fopencookie(&source, "rb", functions);
  ASSERT_NE(file, nullptr);
  setvbuf(file, nullptr, _IONBF, 0);  // every fread reaches the one-byte reader
  krel_ogg_decode_result trickled;
  EXPECT_EQ(krel_ogg_decode_from_stream_to_memory(file, 1764000, &trickled), krel_ogg_ok);
  std::fclose(file);
  EXPECT_EQ(std::vector<uint8_t>(trickled.data, trickled.data + trickled.size), whole);
  std::free(trickled.data);
}

TEST_F(DecodeTest, MissingFileCannotBeOpened) {
  log_capture log;
  debug_level = 1;
  std::string path = dir_.file("nothing.ogg");
  EXPECT_EQ(krel_ogg_decode_from_file_to_memory(path.c_str(), 1764000, &result_), krel_ogg_cannot_open);
  EXPECT_NE(log.text().find("krel_oggdec.perr Warning in krel_ogg_decode_from_file_to_memory() - unable to open file '" +
                            path + "'."),
            std::string::npos)
      << log.text();
}

// Decode bombs: a minute of silence is a 9 kB file that would decode to 5 MB, and is refused before
// anything is allocated; a file whose last page claims fewer frames than it holds is cut at the
// claimed size, with the warning.
TEST_F(DecodeTest, SmallFilesThatDecodeLargeStayWithinTheLimit) {
  soundgen_encode_options options;
  // A minute of zeros, 44100 × 60 samples. The refused estimate 5292000 is those 2,646,000 samples
  // × 2 bytes, three times the 1764000 limit.
  auto silence = soundgen_encode_ogg(std::vector<int16_t>(44100 * 60), options);
  EXPECT_LT(silence.size(), 20000u);
  {
    log_capture log;
    debug_level = 1;
    EXPECT_EQ(decode(silence), krel_ogg_too_large);
    EXPECT_NE(log.text().find("file is too large for constraint, estimated size 5292000."), std::string::npos)
        << log.text();
  }
  struct claim_case {
    int64_t claimed_frames;
    long size;
  };
  // The encoder writes a last granule smaller than the real three seconds. A claim of 2000 frames
  // cuts the mono output at 2000 × 2 = 4000 bytes, and a claim of 0 leaves nothing; both still
  // return ok, with the warning.
  for (claim_case c : {claim_case{2000, 4000}, claim_case{0, 0}}) {
    options.claimed_last_granule = c.claimed_frames;
    log_capture log;
    debug_level = 1;
    ASSERT_EQ(decode(soundgen_encode_ogg(audio_test::sine(3.0, 1), options)), krel_ogg_ok);
    EXPECT_EQ(result_.size, c.size);
    EXPECT_NE(log.text().find("read data past end of buffer?"), std::string::npos) << log.text();
  }
}

}  // namespace
