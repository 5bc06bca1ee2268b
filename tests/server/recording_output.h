// A game_output that keeps every call as a line of text, so tests can read what a session said.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "server/game_output.h"

// The calls vector records every override as a "kind:details" string, while all_text records only
// the text and echo bytes in order, so tests can match either call prefixes or the text stream.
struct recording_output : world::game_output {
  std::vector<std::string> calls;  // "kind:details"
  std::string all_text;            // every text() call joined
  bool closed = false;

  void text(std::string_view t) override {
    calls.push_back("text:" + std::string(t));
    all_text += t;
  }
  // Also appends the telnet echo bytes to all_text, so they sit in the text stream where the call
  // happened.
  void echo(bool on) override {
    calls.push_back(on ? "echo:on" : "echo:off");
    all_text += world::telnet_echo_bytes(on);
  }
  // Recorded as "kv:key=value#number", so a test can match just a key with a prefix such as
  // "kv:ncombat".
  void kv(std::string_view key, std::string_view value, int number) override {
    calls.push_back("kv:" + std::string(key) + "=" + std::string(value) + "#" + std::to_string(number));
  }
  void vitals(int hp, int max_hp, int mana, int max_mana, int move, int max_move) override {
    calls.push_back("hpbar:" + std::to_string(hp) + "/" + std::to_string(max_hp) + " " + std::to_string(mana) + "/" +
                    std::to_string(max_mana) + " " + std::to_string(move) + "/" + std::to_string(max_move));
  }
  void enemy(std::string_view name, int percent) override {
    calls.push_back("enemyhp:" + std::string(name) + "=" + std::to_string(percent));
  }
  // The three flags are joined without separators: 1, 0, 1 becomes "101".
  void sky(int outdoors, int visible, int overcast, int minutes, std::string_view printed) override {
    calls.push_back("skystate:" + std::to_string(outdoors) + std::to_string(visible) + std::to_string(overcast) + " " +
                    std::to_string(minutes) + " " + std::string(printed));
  }
  void channel(std::string_view name, std::string_view message) override {
    calls.push_back("channelsend:" + std::string(name) + "=" + std::string(message));
  }
  void sound(std::string_view name) override { calls.push_back("sound:" + std::string(name)); }
  void popup_create(std::string_view name, std::string_view title, int width, int height, std::string_view command,
                    std::string_view options) override {
    calls.push_back("popup_window_create:" + std::string(name) + "|" + std::string(title) + "|" + std::to_string(width) +
                    "x" + std::to_string(height) + "|" + std::string(command) + "|" + std::string(options));
  }
  void terrain_metadata(const std::vector<world::terrain_colours>& table) override {
    calls.push_back("room_terrain_metadata:" + std::to_string(table.size()));
  }
  // Keeps only the first two of the five flags; the spell tests override this to see them all.
  void icons(int not_wielding, int asleep, int, int, int) override {
    calls.push_back("iconbar:" + std::to_string(not_wielding) + std::to_string(asleep));
  }
  void close_connection() override {
    calls.push_back("close");
    closed = true;
  }

  // Matches call prefixes: a recorded call shorter than the prefix never matches.
  bool has(const std::string& prefix) const {
    for (const auto& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }
  bool text_has(const std::string& needle) const { return all_text.find(needle) != std::string::npos; }
  // Leaves closed unchanged.
  void clear() {
    calls.clear();
    all_text.clear();
  }
};

// A fresh folder under /tmp, removed afterwards.
struct scratch_dir {
  std::string path;
  scratch_dir() {
    char pattern[] = "/tmp/brindlemark-world-XXXXXX";
    path = mkdtemp(pattern);
  }
  // The error_code overload stops the destructor from throwing if removal fails.
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
