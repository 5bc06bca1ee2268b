// The soundpack without a device: names to files, the custom folder, unusable files, fades, the
// playout limit and the names that are refused before any file is opened.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "client/audio/audio_entry.h"
#include "client/audio/mixer.h"
#include "client/audio/ogg_decode.h"
#include "client/audio/soundpack.h"
#include "core/files.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio_test::ogg;
using audio_test::write_bytes;

// Each test uses the soundpack and mixer that belong to the fixture's sound object; the mixer is
// switched on for tests so requests make playouts without a device.
class SoundpackTest : public audio_test::config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    mixer_.set_enabled_for_test(true);
  }
  void TearDown() override {
    // Removes any open hook a test installed, even after a failed assertion, so later tests open
    // files directly.
    krel_set_file_hooks(nullptr, nullptr);
    config_dir_test::TearDown();
  }
  // Bound once at construction, so every test here talks to the same pack that sound_ owns and
  // plays through mixer_.
  krel_soundpack& pack_ = sound_.soundpack();
};

TEST_F(SoundpackTest, FirstWordNamesTheFileAndTheClipPlays) {
  write_bytes(soundpack_path("thunder.ogg"), ogg(0.2, 2));
  log_capture log;
  debug_level = 3;
  // Only the first word names the file; the rest of the tag is not part of the path.
  pack_.parse_audio_tag("thunder rolls over the hills");
  EXPECT_EQ(mixer_.active_playout_count(), 1);
  krel_sound_entry* entry = pack_.find_entry("soundpack/thunder.ogg");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->state, krel_sound_state::loaded);
  EXPECT_EQ(entry->channels(), 2);
  // 0.2 s at 44100 Hz is 8820 frames, and two channels of 16-bit samples make 4 bytes a frame:
  // 35280 bytes.
  EXPECT_EQ(entry->size(), 8820u * 4);
  // The counter counts the playouts that hold the entry's samples; one request started one
  // playout.
  EXPECT_EQ(entry->counter.value(), 1);
  EXPECT_NE(log.text().find("krel_soundpack::get_sound_data() - loaded sound 'soundpack/thunder.ogg'."),
            std::string::npos)
      << log.text();
}

TEST_F(SoundpackTest, CustomFolderOverridesByBaseName) {
  write_bytes(soundpack_path("weather/thunder.ogg"), ogg(0.2, 2));
  write_bytes(soundpack_path("custom/thunder.ogg"), ogg(0.1, 1));
  log_capture log;
  debug_level = 3;
  krel_sound_entry* entry = pack_.get_sound_data("weather/thunder");
  ASSERT_NE(entry, nullptr);
  // The custom file wins although only its base name matches; its mono channel count shows which
  // file was decoded.
  EXPECT_EQ(entry->state, krel_sound_state::loaded_custom);
  EXPECT_EQ(entry->channels(), 1);
  EXPECT_NE(log.text().find("got custom sound 'weather/thunder'."), std::string::npos) << log.text();
}

TEST_F(SoundpackTest, UnusableCustomFileFallsBackToTheSoundpack) {
  write_bytes(soundpack_path("weather/rain.ogg"), ogg(0.2, 2));
  // A 22050 Hz rate is unusable, so the stereo soundpack file is loaded instead and the state is
  // plain loaded.
  write_bytes(soundpack_path("custom/rain.ogg"), ogg(0.2, 1, 22050));
  krel_sound_entry* entry = pack_.get_sound_data("weather/rain");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->state, krel_sound_state::loaded);
  EXPECT_EQ(entry->channels(), 2);
}

TEST_F(SoundpackTest, MissingFileIsTriedAgainUntilItArrives) {
  log_capture log;
  debug_level = 1;
  pack_.parse_audio_tag("bell");
  EXPECT_EQ(mixer_.active_playout_count(), 0);
  EXPECT_NE(log.text().find("krel_soundpack::parse_audio_tag - no sound available for 'bell'"), std::string::npos);
  // A missing file still gets an entry, left not_loaded so the next request looks for the file
  // again.
  EXPECT_EQ(pack_.find_entry("soundpack/bell.ogg")->state, krel_sound_state::not_loaded);
  write_bytes(soundpack_path("bell.ogg"), ogg(0.1, 1));  // the updater delivers it
  pack_.parse_audio_tag("bell");
  EXPECT_EQ(mixer_.active_playout_count(), 1);
  // The retry reused the same entry instead of adding a second one for the name.
  EXPECT_EQ(pack_.entry_count(), 1);
}

// Every unusable shape is logged once, marked 99 and never opened again in this run.
TEST_F(SoundpackTest, NamesPastTheLimitAreRefusedWhileKnownOnesStillPlay) {
  write_bytes(soundpack_path("thunder.ogg"), ogg(0.2, 2));
  pack_.parse_audio_tag("thunder");
  // Starting at 1 makes thunder plus the missing names fill the table exactly; missing names take
  // entries too.
  for (size_t i = 1; i < krel_soundpack::max_entries; ++i) pack_.parse_audio_tag(("missing" + std::to_string(i)).c_str());
  ASSERT_EQ(size_t(pack_.entry_count()), krel_soundpack::max_entries);
  log_capture log;
  debug_level = 1;
  EXPECT_EQ(pack_.get_sound_data("one_more"), nullptr);
  EXPECT_EQ(pack_.get_sound_data("another"), nullptr);
  EXPECT_EQ(size_t(pack_.entry_count()), krel_soundpack::max_entries);
  // Two names were refused but only one warning line was logged.
  EXPECT_EQ(log.text(), "Warning in krel_soundpack::get_sound_data() - 1024 sound names known, refusing new ones.\n");
  // A name already known is still found once the table is full.
  EXPECT_NE(pack_.get_sound_data("thunder"), nullptr);
}

TEST_F(SoundpackTest, UnusableFilesAreNeverRetried) {
  auto good = ogg(0.5, 1);
  struct bad_file {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const bad_file cases[] = {
      {"slow", ogg(0.2, 1, 22050), "had unusable sample rate 22050."},
      {"surround", ogg(0.2, 6), "had unusable channel count 6."},
      {"long", ogg(10.5, 1 + 1), "exceeds available decode space."},
      {"empty", {}, "bad file format for"},
      {"text", {'h', 'i', '\n'}, "bad file format for"},
  };
  // Each case gets its own file and log capture, so one case's messages cannot satisfy another's
  // checks.
  for (const auto& c : cases) {
    std::string file = std::string(c.name) + ".ogg";
    write_bytes(soundpack_path(file), c.bytes);
    log_capture log;
    debug_level = 3;
    EXPECT_EQ(pack_.get_sound_data(c.name), nullptr) << c.name;
    std::string text = log.text();
    EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find("krel_soundpack::get_sound_data() - file 'soundpack/" + file + "' failed decode."),
              std::string::npos)
        << text;
    // The entry stays in the table, marked so that later requests give up at once.
    EXPECT_EQ(pack_.find_entry(("soundpack/" + file).c_str())->state, krel_sound_state::unusable);
    // A corrected file is not looked at again while the process runs.
    write_bytes(soundpack_path(file), good);
    log.clear();
    EXPECT_EQ(pack_.get_sound_data(c.name), nullptr) << c.name;
    // At debug level 3 a load would log a line, so an empty log shows the corrected file was not
    // decoded.
    EXPECT_EQ(log.text(), "") << c.name;
  }
}

TEST_F(SoundpackTest, AFourthPlayoutWaitsUntilOneHasEnded) {
  write_bytes(soundpack_path("hit.ogg"), ogg(0.1, 1));
  log_capture log;
  debug_level = 3;
  for (int i = 0; i < 4; ++i) pack_.parse_audio_tag("hit");
  krel_sound_entry* entry = pack_.find_entry("soundpack/hit.ogg");
  // Three playouts of one entry are the limit; the fourth request is refused and logged, not
  // queued.
  EXPECT_EQ(entry->counter.value(), 3);
  EXPECT_EQ(mixer_.active_playout_count(), 3);
  EXPECT_NE(log.text().find("krel_soundpack::parse_audio_tag() - too many simultaneous playouts of "
                            "'soundpack/hit.ogg'"),
            std::string::npos);
  // Mix until the clips end; the next request then plays.
  std::vector<int16_t> buffer(2 * 8192);
  // 0.1 s mono is 4410 frames, so 8192 frames take all three playouts to their end.
  mixer_.mix(buffer.data(), 8192);
  EXPECT_EQ(mixer_.finished_playout_count(), 3);
  pack_.parse_audio_tag("hit");
  // The request first collects the three ended playouts, taking the counter from 3 to 0, then its
  // own playout brings it to 1.
  EXPECT_EQ(entry->counter.value(), 1);
}

TEST_F(SoundpackTest, SoundOffDropsTheRequestAndRestoresTheCounter) {
  write_bytes(soundpack_path("miss.ogg"), ogg(0.1, 1));
  mixer_.set_enabled_for_test(false);
  pack_.parse_audio_tag("miss");
  // With the mixer off the request's hold is undone, so the entry does not count as sounding.
  EXPECT_EQ(pack_.find_entry("soundpack/miss.ogg")->counter.value(), 0);
  EXPECT_EQ(mixer_.active_playout_count(), 0);
}

TEST(Fades, RampOverFiveMillisecondsAtBothEnds) {
  // A stereo clip of 1000 frames of 10000: 441 values fade in, 441 fade out.
  std::vector<uint8_t> data(4000);
  for (size_t i = 0; i < data.size(); i += 2) {
    // Samples are 16-bit little-endian, low byte first.
    data[i] = 10000 & 0xff;
    data[i + 1] = 10000 >> 8;
  }
  krel_apply_fades(data.data(), 4000, 2, 44100);
  auto s = audio_test::as_samples(data.data(), 4000);
  for (int i = 0; i < 441; ++i) {
    // Value i of the fade-in is i * 10000 / 441 with integer division, so s[1] is 22; the fade-out
    // mirrors it from the end.
    ASSERT_EQ(s[i], i * 10000 / 441) << i;
    ASSERT_EQ(s[1999 - i], i * 10000 / 441) << i;
  }
  for (int i = 441; i < 2000 - 441; ++i) ASSERT_EQ(s[i], 10000) << i;

  // Mono: 220 values; a clip shorter than the ramp is left alone.
  std::vector<uint8_t> mono(2 * 600, 0);
  // High byte 0x10 and low byte 0 make 4096.
  for (size_t i = 0; i < mono.size(); i += 2) mono[i + 1] = 0x10;  // 4096
  krel_apply_fades(mono.data(), 1200, 1, 44100);
  auto m = audio_test::as_samples(mono.data(), 1200);
  EXPECT_EQ(m[0], 0);
  // 219 * 4096 / 220 = 4077, the last value of the 220-value ramp.
  EXPECT_EQ(m[219], 219 * 4096 / 220);
  EXPECT_EQ(m[220], 4096);
  EXPECT_EQ(m[379], 4096);
  EXPECT_EQ(m[380], 219 * 4096 / 220);
  EXPECT_EQ(m[599], 0);
  // 100 values, shorter than the 220-value mono ramp, so no fade is applied.
  std::vector<uint8_t> tiny(2 * 100, 0x10);
  krel_apply_fades(tiny.data(), 200, 1, 44100);
  EXPECT_EQ(tiny, std::vector<uint8_t>(200, 0x10));
  // Negative values truncate toward zero.
  std::vector<uint8_t> negative(2 * 500);
  for (size_t i = 0; i < negative.size(); i += 2) {
    // -7 is stored as its 16-bit two's complement, bytes 0xF9 then 0xFF.
    negative[i] = static_cast<uint8_t>(static_cast<uint16_t>(-7) & 0xff);
    negative[i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(-7) >> 8);
  }
  krel_apply_fades(negative.data(), 1000, 1, 44100);
  auto n = audio_test::as_samples(negative.data(), 1000);
  // -7 * 100 / 220 truncates to -3.
  EXPECT_EQ(n[100], -(100 * 7 / 220));
}

// Names from the server become paths: these are refused with the reason, and no file is opened.
TEST_F(SoundpackTest, NamesThatWouldLeaveTheFolderOpenNothing) {
  // A captureless lambda can only reach variables of static storage, so the set of opened paths is
  // a static that each run clears first.
  static std::set<std::string>* opened = new std::set<std::string>;
  opened->clear();
  krel_set_file_hooks(
      [](const char* path, const char* mode) -> FILE* {
        opened->insert(path);
        return std::fopen(path, mode);
      },
      nullptr);
  // A real playable file, so a traversal name that got through would find something to open.
  write_bytes(root_.path() + "/Brindlemark/secret.ogg", ogg(0.1, 1));
  struct refused {
    const char* name;
    const char* reason;
  };
  const refused cases[] = {
      {"../secret", "contains \"..\""},
      {"weather/../../secret", "contains \"..\""},
      {"/etc/passwd", "begins with '/'"},
      {"..\\secret", "contains \"..\""},
      {"weather\\thunder", "contains a backslash"},
      {"thun\rder", "contains a control character"},
      {"bell\x1b[2J", "contains a control character"},
      {"x/..", "contains \"..\""},
  };
  for (const auto& c : cases) {
    log_capture log;
    debug_level = 1;
    pack_.parse_audio_tag(c.name);
    std::string text = log.text();
    EXPECT_NE(text.find("refusing sound name"), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
    // The refusal message does not carry the raw control bytes of the name into the log.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
  }
  // No refused name reached the open hook, and none left an entry behind, unlike a missing file.
  EXPECT_TRUE(opened->empty()) << *opened->begin();
  EXPECT_EQ(pack_.entry_count(), 0);
  EXPECT_EQ(mixer_.active_playout_count(), 0);
  // Dots inside a name and subfolders are fine.
  write_bytes(soundpack_path("weather/thunder.v2.ogg"), ogg(0.1, 1));
  EXPECT_NE(pack_.get_sound_data("weather/thunder.v2"), nullptr);
}

TEST_F(SoundpackTest, OverlongNameIsCutByTheSafeCopy) {
  log_capture log;
  debug_level = 1;
  std::string name(1200, 'a');
  EXPECT_EQ(pack_.get_sound_data(name.c_str()), nullptr);
  // The 1200-character name is cut to fit a 1000-byte buffer, and the overflow is logged.
  EXPECT_NE(log.text().find("Error in safe_strcpy(), overflow of dest, size 1000"), std::string::npos) << log.text();
  // The cut name is still looked up like any other, so it takes one entry and finds no file.
  EXPECT_EQ(pack_.entry_count(), 1);
}

// The "sound" message's wiring: nothing at all while system audio is off.
TEST_F(SoundpackTest, PlayTagDoesNothingWhileSystemAudioIsOff) {
  write_bytes(soundpack_path("door.ogg"), ogg(0.1, 1));
  system_.set_system_audio_enable(0);
  log_capture log;
  debug_level = 3;
  // With system audio off, neither a name nor an empty tag logs or plays anything.
  sound_.play_tag(system_, "door");
  sound_.play_tag(system_, "");
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(mixer_.active_playout_count(), 0);
  system_.set_system_audio_enable(1);
  sound_.play_tag(system_, "door");
  EXPECT_EQ(mixer_.active_playout_count(), 1);
  // The wall bump plays through the same mixer, making a second playout.
  sound_.wall_bump();
  EXPECT_EQ(mixer_.active_playout_count(), 2);
}

// Two clients' sounds share nothing: each soundpack reads its own folder and plays through its
// own mixer, and a sound destroyed while its clips still sound takes its playouts with it before
// the entries they count (ASan would see a counter written after its entry was freed).
TEST_F(SoundpackTest, EachClientSoundHasItsOwnFolderAndMixer) {
  temp_dir other_folder;
  write_bytes(other_folder.path() + "/soundpack/gong.ogg", ogg(0.5, 1));
  write_bytes(soundpack_path("bell.ogg"), ogg(0.5, 1));
  system_.set_system_audio_enable(1);
  // gong exists only in the other folder and bell only in this fixture's, so each client finds
  // just its own file.
  auto other = std::make_unique<client_sound>(other_folder.path());
  other->mixer().set_enabled_for_test(true);
  other->play_tag(system_, "gong");
  other->play_tag(system_, "bell");
  pack_.parse_audio_tag("gong");
  pack_.parse_audio_tag("bell");
  EXPECT_EQ(other->mixer().active_playout_count(), 1);
  EXPECT_EQ(mixer_.active_playout_count(), 1);
  ASSERT_NE(other->soundpack().find_entry("soundpack/gong.ogg"), nullptr);
  EXPECT_EQ(other->soundpack().find_entry("soundpack/gong.ogg")->counter.value(), 1);
  // Destroying the other client leaves this client's playout and the counter of its entry as they
  // were.
  other.reset();
  EXPECT_EQ(mixer_.active_playout_count(), 1);
  EXPECT_EQ(pack_.find_entry("soundpack/bell.ogg")->counter.value(), 1);
}

}  // namespace
