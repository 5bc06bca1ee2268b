// A configuration directory of its own for each test: APPDATA points into a temporary folder,
// and the process-wide configuration objects start from their defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "client/config/config_directory.h"
#include "client/config/launch_options.h"
#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "core/files.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

class config_directory_test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level_ = debug_level;
    setenv("APPDATA", root_.path().c_str(), 1);
    const std::string directory = krel_client_set_up_config_directory("Brindlemark");
    ASSERT_EQ(directory, root_.path() + "/Brindlemark");
    system.set_config_directory(directory);
    krel_set_file_hooks(nullptr, nullptr);
  }
  void TearDown() override {
    krel_set_file_hooks(nullptr, nullptr);
    debug_level = saved_level_;
  }

  // The command line's choices and the system configuration they override, for each test.
  krel_launch_options launch;
  krel_client_system_config system{&launch};

  std::string config_path(const std::string& name) const { return root_.path() + "/Brindlemark/" + name; }

  static std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write_all(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  temp_dir root_;
  int saved_level_ = 1;
};
