// Connection choices given on the command line for this run; they override the system
// configuration's values without being saved.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct krel_launch_options {
  std::optional<std::string> host;
  std::optional<int> rpc_port;
  std::optional<int> text_port;
  std::optional<std::string> web_host;
  std::optional<int> web_port;
  std::optional<std::string> ca_file;
  std::optional<std::string> root_key_file;
  std::optional<std::string> client_key_file;
  std::optional<std::string> client_key_passphrase_file;
  bool no_connect = false;
  // "--speech": the client speaks for this run, whatever the system configuration says.
  bool speech = false;
  // "--help" or "--version": the program prints and leaves before any window system starts.
  bool show_help = false;
  bool show_version = false;

  std::string launcher_version;  // "-l VERSION", or "(old style launcher)" for "-n"
  std::vector<std::string> unknown;
};

// Reads the arguments after the executable name. Unknown ones are collected (and logged by the
// caller), never fatal; an option that lacks its value or has a bad port is unknown too.
krel_launch_options parse_launch_options(const std::vector<std::string>& arguments);

// What "--help" prints: every option above, one a line.
const char* launch_usage_text();
// What "--version" prints, ending in a newline.
const char* launch_version_text();

