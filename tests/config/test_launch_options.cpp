// The command line: what takes a value, what is unknown, and the two options that print and
// leave before the window system starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/config/launch_options.h"

namespace {

using words = std::vector<std::string>;

TEST(LaunchOptions, HelpAndVersionAreSeenAnywhereButNotAsAnotherOptionsValue) {
  struct row {
    words arguments;
    bool help, version;
  };
  const row rows[] = {
      {{"--help"}, true, false},
      {{"-h"}, true, false},
      {{"--version"}, false, true},
      {{"--no-connect", "--bogus", "--help"}, true, false},
      {{"--host", "example.test", "--version"}, false, true},
      {{"--host", "--help"}, false, false},  // a host of that name
      {{"-l", "--version"}, false, false},   // a launcher version of that name
      {{"--HELP"}, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.arguments));
    krel_launch_options options = parse_launch_options(r.arguments);
    EXPECT_EQ(options.show_help, r.help);
    EXPECT_EQ(options.show_version, r.version);
  }
  EXPECT_EQ(parse_launch_options({"--host", "--help"}).host, "--help");
  EXPECT_EQ(parse_launch_options({"-l", "--version"}).launcher_version, "--version");
}

TEST(LaunchOptions, UnknownAndIncompleteOptionsAreCollectedInOrderAndTheRestStillApplies) {
  krel_launch_options options = parse_launch_options(
      {"--bogus", "--rpc-port", "70000", "--host", "h.test", "--web-port", "8x", "extra", "--ca-file", ""});
  EXPECT_EQ(options.unknown, (words{"--bogus", "--rpc-port", "70000", "--web-port", "8x", "extra", "--ca-file", ""}));
  EXPECT_EQ(options.host, "h.test");
  EXPECT_FALSE(options.rpc_port.has_value());
  EXPECT_FALSE(options.web_port.has_value());
  EXPECT_FALSE(options.ca_file.has_value());
  EXPECT_FALSE(options.show_help);

  // The switches take no value: what follows is the next option.
  krel_launch_options switches = parse_launch_options({"--speech", "--no-connect", "--SPEECH"});
  EXPECT_TRUE(switches.speech);
  EXPECT_TRUE(switches.no_connect);
  EXPECT_EQ(switches.unknown, words{"--SPEECH"});
  EXPECT_FALSE(parse_launch_options({"--no-connect"}).speech);

  // A value option at the very end has nothing to take.
  EXPECT_EQ(parse_launch_options({"--text-port"}).unknown, words{"--text-port"});
}

TEST(LaunchOptions, EveryOptionTheClientTakesIsInTheUsageText) {
  const std::string usage = launch_usage_text();
  for (const char* option : {"--host", "--rpc-port", "--text-port", "--ca-file", "--root-key", "--client-key ",
                             "--client-key-passphrase-file", "--web-host", "--web-port", "--no-connect", "--speech", "-l VERSION",
                             "-n ", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.rfind("usage: brindlemark ", 0), 0u);
  const std::string version = launch_version_text();
  EXPECT_EQ(version.rfind("brindlemark 1.", 0), 0u) << version;
  EXPECT_EQ(version.back(), '\n');
}

}  // namespace
