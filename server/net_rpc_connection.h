// One client on the RPC port: the server role of negotiation and authentication (inside
// krel_server_rpc_socket), then a game session whose output is turned into the client's typed
// messages. The session starts only once the client has proven its key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "krel_rpc/rpc_socket.h"
#include "server/game_session.h"
#include "server/net_shared.h"

class rpc_game_connection final : public krel_server_rpc_socket, public world::game_output {
 public:
  rpc_game_connection(game_server_shared& shared, int listen_port, const krk* server_key, const krk* root_key);
  ~rpc_game_connection() override;

  const char* display_name() override { return peer_address_text; }
  void tick_second() override;
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  const char* pre_write_failure() override;

  // From the packet handlers.
  void received_command(const std::string& text);
  void received_version(const std::string& version);

  // world::game_output
  void text(std::string_view text) override;
  void echo(bool on) override;
  void kv(std::string_view key, std::string_view value, int number) override;
  void vitals(int hp, int max_hp, int mana, int max_mana, int move, int max_move) override;
  void enemy(std::string_view name, int health_percent) override;
  void sky(int outdoors, int sky_visible, int overcast, int time_of_day_minutes,
           std::string_view printed_time) override;
  void channel(std::string_view channel_name, std::string_view message) override;
  void sound(std::string_view name) override;
  void popup_create(std::string_view name, std::string_view display_name, int width, int height,
                    std::string_view command, std::string_view options) override;
  void terrain_metadata(const std::vector<world::terrain_colours>& table) override;
  void icons(int not_wielding, int asleep, int burning_hands, int shocking_grasp, int sickening_touch) override;
  void close_connection() override;
  int login_failed() override;

 private:
  static void status_changed(krel_server_rpc_socket* socket, const char* peer_name, const char* failure);
  void authenticated(const char* peer_name);
  void note_close(const char* how, const char* reason);
  void log(const std::string& text);

  game_server_shared& shared_;
  std::unique_ptr<world::game_session> session_;
  int64_t accepted_at_;
  int64_t last_command_at_;  // loop seconds of the last command line, for the idle limit
  bool idle_notice_sent_ = false;
  uint32_t bytes_at_last_tick_ = 0;
  bool close_logged_ = false;
  std::string last_status_report_;
};
