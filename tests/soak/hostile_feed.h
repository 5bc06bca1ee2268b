// What a hostile game server sends in a soak of the client: every kind of side data with random
// and extreme values. Each call picks one item; the caller sends it on its connection kind.
#pragma once

#include <cstdint>
#include <google/protobuf/message_lite.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

// One RPC packet: its service name and the message.
struct hostile_packet {
  std::string name;
  std::unique_ptr<google::protobuf::MessageLite> message;
};

class hostile_feed {
 public:
  explicit hostile_feed(uint32_t seed) : random_(seed) {}

  // The next item for the RPC connection: a packet ("text_block" carries game text with in-band
  // tags and telnet commands, the others are side data messages).
  hostile_packet next_rpc_item();
  // The next chunk of raw bytes for the TLS text connection (telnet commands, escape sequences,
  // ';' that is ordinary text there, long runs without a line feed).
  std::string next_text_chunk();

  // How many of each kind went out, for the report.
  std::vector<std::pair<std::string, long>> counts() const;

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  int32_t extreme_int();
  std::string random_bytes(size_t n);
  std::string random_word(size_t max_length);
  std::string tag(const std::string& name, const std::string& data);
  std::string telnet_commands();
  std::string escape_garbage();
  std::string game_text(size_t bytes);
  std::string group_list();
  std::string map_text();
  void count(const std::string& kind);

  std::mt19937 random_;
  std::vector<std::pair<std::string, long>> counts_;
  long channel_serial_ = 0;
  long popup_serial_ = 0;
};
