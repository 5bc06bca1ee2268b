// A script host that writes down what scripts did, and an engine fixture around it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/scripting/script_engine.h"

struct recording_host : script_host {
  std::vector<std::string> sent, commands, echoed, spoken, sounds, errors;
  void send(std::string_view text) override { sent.emplace_back(text); }
  void command(std::string_view text) override { commands.emplace_back(text); }
  void echo(std::string_view text) override { echoed.emplace_back(text); }
  void speak(std::string_view text) override { spoken.emplace_back(text); }
  void play_sound(std::string_view name) override { sounds.emplace_back(name); }
  void error(std::string_view text) override { errors.emplace_back(text); }
};

class engine_test : public ::testing::Test {
 protected:
  explicit engine_test(const lua_limits& limits = {}) : engine(host, limits) {}

  // Runs a chunk of Lua and fails the test on a script error.
  std::string lua(std::string_view code) {
    const size_t before = host.errors.size();
    std::string result = engine.run_line(code);
    EXPECT_EQ(host.errors.size(), before) << host.errors.back();
    return result;
  }

  recording_host host;
  script_engine engine;
};

using strings = std::vector<std::string>;
