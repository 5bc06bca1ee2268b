// Password hashing on the worker thread: the session waits for its answer (holding what the
// player types meanwhile), a session that goes first drops its answer, and an address that keeps
// guessing waits longer for each "Wrong password.".
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "recording_output.h"
#include "server/game_engine.h"
#include "server/game_session.h"

using namespace world;

namespace {

// Reports a fixed number of recent wrong passwords from the client's address.
struct guessing_output : recording_output {
  int from_address = 0;
  int login_failed() override { return ++from_address; }
};

class PasswordWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<game_engine>();
    engine_config config;
    config.world_path = BRINDLEMARK_WORLD_FILE;
    config.data_dir = dir.path;
    config.hash_iterations = 20000;  // long enough that the worker is still busy when we look
    config.random_seed = 7;
    std::string error;
    ASSERT_EQ(engine->start(config, error), 1) << error;
  }

  static void send(game_session& s, const std::string& line) { s.receive(line + "\n"); }

  // Delivers the worker's answers until the output shows text (or five seconds pass).
  bool deliver_until(const recording_output& out, const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      engine->deliver_password_results();
      if (out.text_has(text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  scratch_dir dir;
  std::unique_ptr<game_engine> engine;
};

TEST_F(PasswordWorkerTest, CreationWaitsForTheWorkerAndKeepsTypedAheadLinesInOrder) {
  engine->start_password_thread();
  recording_output out;
  auto s = engine->open_session(out, output_style::rpc);
  send(*s, "Wendy");
  send(*s, "y");
  // Both password lines at once: the second must wait for the first one's hash.
  send(*s, "hunter22");
  send(*s, "hunter22");
  EXPECT_FALSE(out.text_has("Type the password again"));
  EXPECT_FALSE(s->playing());
  ASSERT_TRUE(deliver_until(out, "Welcome to Brindlemark, Wendy!")) << out.all_text;
  EXPECT_TRUE(s->playing());
  EXPECT_LT(out.all_text.find("Type the password again"), out.all_text.find("Welcome to"));

  // Meanwhile another session plays on without waiting for any hash.
  recording_output other_out;
  auto other = engine->open_session(other_out, output_style::rpc);
  send(*s, "quit");
  s.reset();
  send(*other, "Wendy");
  send(*other, "wrong-one");
  send(*other, "hunter22");
  ASSERT_TRUE(deliver_until(other_out, "Welcome back to Brindlemark, Wendy!")) << other_out.all_text;
  EXPECT_TRUE(other_out.text_has("Wrong password."));
}

TEST_F(PasswordWorkerTest, AnswerForASessionThatHasGoneIsDropped) {
  engine->start_password_thread();
  {
    recording_output out;
    auto s = engine->open_session(out, output_style::rpc);
    send(*s, "Gone");
    send(*s, "y");
    send(*s, "password1");
  }
  recording_output out;
  auto s = engine->open_session(out, output_style::rpc);
  send(*s, "Stays");
  send(*s, "y");
  send(*s, "password2");
  ASSERT_TRUE(deliver_until(out, "Type the password again")) << out.all_text;
  EXPECT_FALSE(out.closed);
}

TEST_F(PasswordWorkerTest, AGuessingAddressWaitsLongerForEachAnswer) {
  recording_output maker;
  auto made = engine->open_session(maker, output_style::rpc);
  for (const char* line : {"Vera", "y", "rightone", "rightone", "quit"}) send(*made, line);
  made.reset();

  struct row {
    int earlier_failures;  // wrong passwords the address gave before this session
    int wait_seconds;      // before "Wrong password." is said
  } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {10, 16}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.earlier_failures);
    guessing_output out;
    out.from_address = r.earlier_failures;
    auto s = engine->open_session(out, output_style::rpc);
    send(*s, "Vera");
    send(*s, "not-it");
    send(*s, "rightone");  // typed ahead: held until the wrong answer has been given
    for (int second = 0; second < r.wait_seconds; ++second) {
      EXPECT_FALSE(out.text_has("Wrong password.")) << "after " << second << " s";
      engine->tick();
    }
    EXPECT_TRUE(out.text_has("Wrong password."));
    EXPECT_TRUE(s->playing());
  }
}

}  // namespace
