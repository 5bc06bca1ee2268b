// The server's command line: numbers are whole and in range, unknown or incomplete options are
// refused, and the data folder follows the XDG rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "server/net_options.h"

namespace {

// Prepends a program name so the words become argv[1] onward, as in a real command line. argv
// points into the strings' own buffers, so words is taken by value and lives until the call
// returns. The tests read 1 as accepted and 0 as refused.
int parse(std::vector<std::string> words, server_options& options, std::string& error) {
  words.insert(words.begin(), "brindlemark-server");
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  return parse_server_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(ServerOptions, RefusesWhatItCannotUseWholly) {
  // Each case is meant to fail on its own, for example trailing letters, an empty value, a port
  // above 65535, a negative port, a zero connection limit, or an option given without its value.
  const std::vector<std::vector<std::string>> refused = {
      {"--rpc-port", "3103x"}, {"--rpc-port", ""},       {"--text-port", "65536"}, {"--rpc-port", "-1"},
      {"--max-connections", "0"}, {"--hash-iterations", "10"}, {"--debug", "4"},  {"--rpc-port"},
      {"--colour", "blue"},
  };
  for (const auto& words : refused) {
    // Names the failing case in the output, for example "--rpc-port 3103x"; a one-word case shows
    // only the option.
    SCOPED_TRACE(words[0] + (words.size() > 1 ? " " + words[1] : ""));
    server_options options;
    std::string error;
    EXPECT_EQ(parse(words, options, error), 0);
    EXPECT_FALSE(error.empty());
  }
}

TEST(ServerOptions, TakesEveryOptionAndFillsTheRestFromTheDataFolder) {
  server_options options;
  std::string error;
  // Port 0 must be accepted, unlike -1 in the refused cases.
  ASSERT_EQ(parse({"--address", "127.0.0.2", "--rpc-port", "0", "--text-port", "4102", "--data-dir", "/tmp/bm",
                   "--max-connections", "5", "--auth-timeout", "7"},
                  options, error),
            1)
      << error;
  EXPECT_EQ(options.address, "127.0.0.2");
  EXPECT_EQ(options.rpc_port, 0);
  EXPECT_EQ(options.text_port, 4102);
  EXPECT_EQ(options.max_connections, 5);
  EXPECT_EQ(options.auth_seconds, 7);
  // Certificate and key paths are filled only here and are built under --data-dir, for example
  // /tmp/bm plus "/server-cert.pem".
  resolve_default_paths(options);
  EXPECT_EQ(options.cert_path, "/tmp/bm/server-cert.pem");
  EXPECT_EQ(options.key_path, "/tmp/bm/server-key.pem");
  EXPECT_FALSE(options.world_path.empty());
  EXPECT_FALSE(options.server_key_path.empty());
}

TEST(ServerOptions, DataFolderFollowsXdgDataHomeOnlyWhenAbsolute) {
  // Both variables are saved and restored at the end because setenv changes the process
  // environment for later tests. The XDG value is copied into a string because a pointer from
  // getenv may not stay valid after setenv.
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  std::string saved_xdg_text = saved_xdg ? saved_xdg : "";
  setenv("HOME", "/home/player", 1);
  struct data_home {
    const char* xdg;  // null: unset
    const char* expected;
  };
  // An absolute XDG_DATA_HOME is used as it is; a relative or unset one falls back to
  // HOME/.local/share.
  const data_home cases[] = {
      {"/data", "/data/brindlemark-demo"},
      {"relative/dir", "/home/player/.local/share/brindlemark-demo"},
      {nullptr, "/home/player/.local/share/brindlemark-demo"},
  };
  for (const auto& c : cases) {
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
    else unsetenv("XDG_DATA_HOME");
    server_options options;
    resolve_default_paths(options);
    EXPECT_EQ(options.data_dir, c.expected);
  }
  setenv("HOME", saved_home.c_str(), 1);
  if (saved_xdg) setenv("XDG_DATA_HOME", saved_xdg_text.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace
