// From the demo server to the sound device: a player walks, opens a door, fights and bumps into a
// wall over RPC; every "sound" packet is handed to the soundpack as the client's receiver hands it,
// with the build's demo pack installed and ALSA capturing, and each sound is then found in the
// captured output. Each is played to its end before the next, so none masks another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "client/audio/audio_entry.h"
#include "client/audio/audio_objects.h"
#include "client/audio/mixer.h"
#include "client/audio/soundpack.h"
#include "core/clock.h"
#include "net/tls_context.h"
#include "tests/audio/audio_test_support.h"
#include "tests/net/net_test_support.h"
#include "tests/server_integration/demo_server_process.h"
#include "tests/server_integration/scripted_rpc_client.h"

namespace {

using namespace std::chrono_literals;

class DemoServerSoundTest : public audio_test::config_dir_test {
 protected:
  // The client context the test's connections are made with.
  tls_client_context tls;
  void SetUp() override {
    config_dir_test::SetUp();
    ASSERT_TRUE(shared_demo_tls_material().ok);
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(shared_demo_tls_material().ca_pem().c_str()), 1);
    ASSERT_TRUE(server_.start());
    std::filesystem::copy(BRINDLEMARK_DEMO_SOUNDPACK, root_.path() + "/Brindlemark/soundpack",
                          std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    drain_registry();
    config_dir_test::TearDown();
  }

  // Plays the sounds that arrived since the last call, one after the other, remembering what
  // each should sound like on the device (interleaved stereo).
  void play_new_sounds(rpc_client_record& r) {
    for (; played_ < r.packets.size(); ++played_) {
      if (r.packets[played_].service != "sound") continue;
      const std::string& name = r.packets[played_].summary;
      sound_.play_tag(system_, name.c_str());
      krel_sound_entry* entry = sound_.soundpack().get_sound_data(name.c_str());
      ASSERT_NE(entry, nullptr) << name << " is not in the demo pack";
      std::vector<int16_t> heard;
      for (int16_t v : audio_test::as_samples(entry->data(), entry->size())) {
        heard.push_back(v);
        if (entry->channels() == 1) heard.push_back(v);
      }
      expected_.push_back({name, heard});
      wait_until_quiet();
    }
  }
  void wait_until_quiet() {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (mixer_.active_playout_count() > 0 && std::chrono::steady_clock::now() < deadline) {
      run_loop_until([] { return false; }, 0.01, 2);  // keep the connection served meanwhile
    }
  }

  demo_server_process server_;
  size_t played_ = 0;
  std::vector<std::pair<std::string, std::vector<int16_t>>> expected_;
};

TEST_F(DemoServerSoundTest, WalkingADoorAFightAndAWallAreHeard) {
  temp_dir capture_dir;
  auto alsa = audio_test::alsa_config::capturing(capture_dir.path());
  ASSERT_EQ(sound_.start_after_boot(system_), 1);

  rpc_client_record r;
  scripted_rpc_client* client = connect_new_character(r, server_.rpc_port, tls.get(), "Listener", "hearing22");
  ASSERT_NE(client, nullptr) << r.failure;
  played_ = r.packets.size();

  auto step = [&](const char* line, const char* service, const char* summary) {
    size_t mark = r.packets.size();
    client->send_line(line);
    ASSERT_TRUE(wait_for_packet_since(r, mark, service, summary)) << line;
    play_new_sounds(r);
  };
  step("north", "sound", "movement/footstep");
  size_t mark = r.packets.size();
  client->send_line("north");  // a wall: the map's bump
  ASSERT_TRUE(wait_for_packet_since(r, mark, "kvp", "walkfail="));
  sound_.wall_bump();
  std::vector<int16_t> bump;
  krel_audio_wall_bump reference;
  for (int16_t left = 0, right = 0; reference.get_sample(left, right);) {
    bump.push_back(left);
    bump.push_back(right);
  }
  expected_.push_back({"wall bump", bump});
  wait_until_quiet();
  step("south", "sound", "movement/footstep");
  step("open south", "sound", "doors/open");
  step("south", "sound", "movement/footstep");
  step("down", "sound", "movement/footstep");
  step("kill rat", "sound", "combat/start");
  mark = r.packets.size();
  ASSERT_TRUE(run_loop_until([&] { return r.has_since(mark, "sound", "combat/hit") || r.has_since(mark, "sound", "combat/miss"); },
                             30, 10));
  play_new_sounds(r);
  client->send_line("recall");
  client->send_line("quit -f");
  run_loop_until([&] { return r.destroyed; }, 10);
  play_new_sounds(r);

  std::this_thread::sleep_for(300ms);
  mixer_.stop();
  mixer_.release();
  auto captured = alsa.captured();

  std::vector<std::string> names;
  for (const auto& e : expected_) names.push_back(e.first);
  for (const char* wanted : {"movement/footstep", "wall bump", "doors/open", "combat/start"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
  }
  EXPECT_TRUE(std::find(names.begin(), names.end(), "combat/hit") != names.end() ||
              std::find(names.begin(), names.end(), "combat/miss") != names.end());
  size_t from = 0;
  for (const auto& [name, clip] : expected_) {
    size_t found = captured.size();
    for (size_t p = from; p + clip.size() <= captured.size() && found == captured.size(); p += 2) {
      if (captured[p] == clip[0] && captured[p + 1] == clip[1] &&
          std::equal(clip.begin(), clip.end(), captured.begin() + static_cast<long>(p))) {
        found = p;
      }
    }
    ASSERT_LT(found, captured.size()) << name << " was not heard";
    from = found + clip.size();
  }
}

}  // namespace
