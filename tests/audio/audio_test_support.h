// Shared pieces of the audio tests: a configuration directory of their own, Ogg files built with
// the soundgen encoder, and an ALSA configuration whose default device writes what PortAudio plays
// into a file the test reads back (or, for the no-device tests, has no usable device at all).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/audio/audio_entry.h"
#include "client/audio/mixer.h"
#include "client/config/config_directory.h"
#include "client/config/system_config.h"
#include "core/log.h"
#include "tests/support/log_capture.h"
#include "tools/soundgen/ogg_encode.h"

namespace audio_test {

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A sine of the given frequency and amplitude, interleaved over channels (stereo: the right
// channel is the left one inverted, so a mix-up of the two shows).
inline std::vector<int16_t> sine(double seconds, int channels, double freq = 441.0, double amplitude = 8000.0,
                                 int rate = 44100) {
  int frames = static_cast<int>(seconds * rate);
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2 * 3.14159265358979 * freq * i / rate);
    for (int c = 0; c < channels; ++c) samples.push_back(static_cast<int16_t>(std::lround(c == 1 ? -v : v)));
  }
  return samples;
}

inline std::vector<uint8_t> ogg(double seconds, int channels, int rate = 44100) {
  soundgen_encode_options options;
  options.channels = channels;
  options.rate = rate;
  return soundgen_encode_ogg(sine(seconds, channels, 441.0, 8000.0, rate), options);
}

inline std::vector<int16_t> as_samples(const uint8_t* data, long size) {
  std::vector<int16_t> samples(static_cast<size_t>(size / 2));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
  }
  return samples;
}

// A configuration directory under a fresh APPDATA, with its "soundpack" folder, and the sound of a
// client whose configuration directory it is.
class config_dir_test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level_ = debug_level;
    setenv("APPDATA", root_.path().c_str(), 1);
    const std::string directory = krel_client_set_up_config_directory("Brindlemark");
    ASSERT_EQ(directory, root_.path() + "/Brindlemark");
    system_.set_config_directory(directory);
    system_.load_system_config_file("brindlemark.cfg");
  }
  void TearDown() override {
    mixer_.release();
    mixer_.set_enabled_for_test(false);
    mixer_.collect_finished_playouts();
    debug_level = saved_level_;
  }
  std::string soundpack_path(const std::string& relative) const {
    return root_.path() + "/Brindlemark/soundpack/" + relative;
  }

  temp_dir root_;
  int saved_level_ = 1;
  krel_client_system_config system_;
  client_sound sound_{root_.path() + "/Brindlemark"};
  krel_mixer& mixer_ = sound_.mixer();
};

// The ALSA configuration of one test. Only this file is read (ALSA_CONFIG_PATH), so the machine's
// own devices, if any, play no part.
class alsa_config {
 public:
  // The default device writes 16-bit stereo at 44100 Hz into capture.raw, at real-time pace.
  static alsa_config capturing(const std::string& folder) {
    alsa_config config(folder);
    std::ofstream(config.path_) << "pcm.!default {\n"
                                   "  type file\n"
                                   "  slave.pcm { type null }\n"
                                   "  file \"|exec '" BRINDLEMARK_PACED_SINK "' '" << config.capture_path()
                                << "' 176400\"\n"
                                   "  format \"raw\"\n"
                                   "}\n";
    config.apply();
    return config;
  }
  // No sound card at all: the default device names a card that does not exist.
  static alsa_config without_device(const std::string& folder) {
    alsa_config config(folder);
    std::ofstream(config.path_) << "pcm.!default { type hw card 31 device 0 }\nctl.!default { type hw card 31 }\n";
    config.apply();
    return config;
  }

  std::string capture_path() const { return folder_ + "/capture.raw"; }
  // The captured interleaved stereo samples (read after the stream was closed).
  std::vector<int16_t> captured() const {
    auto bytes = read_bytes(capture_path());
    return as_samples(bytes.data(), static_cast<long>(bytes.size()));
  }

 private:
  explicit alsa_config(const std::string& folder) : folder_(folder), path_(folder + "/asound.conf") {}
  void apply() const {
    setenv("ALSA_CONFIG_PATH", path_.c_str(), 1);
    // A JACK server, if one ran, must not be started or used by the tests.
    setenv("JACK_NO_START_SERVER", "1", 1);
  }
  std::string folder_;
  std::string path_;
};

}  // namespace audio_test
