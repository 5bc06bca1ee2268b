// "chronicle N": N numbered lines at once, the count kept between 1 and 5000.
#include <gtest/gtest.h>

#include <memory>

#include "recording_output.h"
#include "server/game_engine.h"
#include "server/game_session.h"

using namespace world;

namespace {

// The session creates the character by name, "y", then the password twice, and must be playing
// before any chronicle command.
TEST(Chronicle, PrintsTheNumberedLinesAskedForWithinItsBounds) {
  scratch_dir dir;
  game_engine engine;
  engine_config config;
  config.world_path = BRINDLEMARK_WORLD_FILE;
  config.data_dir = dir.path;
  config.hash_iterations = 1000;
  config.random_seed = 7;
  std::string error;
  ASSERT_EQ(engine.start(config, error), 1) << error;
  recording_output out;
  std::unique_ptr<game_session> session = engine.open_session(out, output_style::rpc);
  for (const char* line : {"Scribe", "y", "quill123", "quill123"}) session->receive(std::string(line) + "\n");
  ASSERT_TRUE(session->playing());

  const struct {
    const char* line;
    const char* last;
    const char* beyond;
  } cases[] = {
      {"chronicle 3", "Day 3: ", "Day 4: "},
      {"chronicle", "Day 200: ", "Day 201: "},
      {"chronicle 0", "Day 1: ", "Day 2: "},
      {"chronicle 99999", "Day 5000: ", "Day 5001: "},
  };
  for (const auto& c : cases) {
    // Cleared before each case so earlier output cannot satisfy the checks.
    out.clear();
    session->receive(std::string(c.line) + "\n");
    EXPECT_TRUE(out.text_has("The chronicle of Brindlemark:")) << c.line;
    EXPECT_TRUE(out.text_has(c.last)) << c.line;
    EXPECT_FALSE(out.text_has(c.beyond)) << c.line;
  }
}

}  // namespace
