// One client on the TLS text port: game text with ANSI colours, telnet ECHO negotiation for
// password entry, and nothing else. The session starts when the TLS handshake is done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/socket_filter.h"
#include "net/socket_writeable.h"
#include "server/game_session.h"
#include "server/net_shared.h"

class text_game_connection final : public krel_server_socket_writeable, public world::game_output {
 public:
  static constexpr int read_chunk_size = 16384;

  text_game_connection(game_server_shared& shared, int listen_port);
  ~text_game_connection() override;

  const char* display_name() override { return peer_address_text; }
  const char* kind_name() override { return "text"; }
  void process_input() override {}
  void tick_second() override;
  int write_text(const char* text) override;
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void start_connection_success() override;
  void start_connection_failed(const char* reason) override;
  const char* pre_write_failure() override;
  krel_socket_buffer* next_outgoing_frame() override;
  void read_connected() override;

  // world::game_output: only text, echo and close_connection are used in this style.
  void text(std::string_view text) override;
  void echo(bool on) override;
  void kv(std::string_view, std::string_view, int) override {}
  void vitals(int, int, int, int, int, int) override {}
  void enemy(std::string_view, int) override {}
  void sky(int, int, int, int, std::string_view) override {}
  void channel(std::string_view, std::string_view) override {}
  void sound(std::string_view) override {}
  void popup_create(std::string_view, std::string_view, int, int, std::string_view, std::string_view) override {}
  void terrain_metadata(const std::vector<world::terrain_colours>&) override {}
  void icons(int, int, int, int, int) override {}
  void close_connection() override;
  int login_failed() override;

 private:
  void note_close(const char* how, const char* reason);
  void log(const std::string& text);

  game_server_shared& shared_;
  krel_server_socket_filter_accumulator* output_;
  std::unique_ptr<world::game_session> session_;
  int64_t accepted_at_;
  int64_t last_command_at_;  // loop seconds of the last command line, for the idle limit
  bool idle_notice_sent_ = false;
  uint32_t bytes_at_last_tick_ = 0;
  bool close_logged_ = false;
  std::string last_status_report_;
};
