/*
 * Serves one RPC-port client. The base socket runs negotiation and key authentication,
 * status_changed reacts to its verdict, and only a successful verdict opens a game session.
 * Incoming text_block and versioninfo packets reach the session through the two handler classes,
 * and each of the session's output calls goes back as one typed packet. tick_second enforces the
 * shared limits on authentication time, idle time and input rate. The constructor and destructor
 * keep the shared connection count, and the per-address count taken in admit, in step.
 */
#include "server/net_rpc_connection.h"

#include "core/clock.h"
#include "core/log.h"
#include "krel_mud/client_interface/tavik_rpc_messages.pb.h"
#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"

namespace {

// Hands the text of each received "text_block" packet to the connection as a command line; the
// connection decides whether it counts.
class command_receiver final : public krel_rpc_channel_packet_handler<krel_client_rpc::text_block> {
 public:
  explicit command_receiver(rpc_game_connection* connection)
      : krel_rpc_channel_packet_handler("text_block"), connection_(connection) {}
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::text_block& message) override {
    connection_->received_command(message.text());
  }

 private:
  rpc_game_connection* connection_;
};

// Forwards the client version from "versioninfo" packets; it is ignored until a session exists.
class version_receiver final : public krel_rpc_channel_packet_handler<krel_client_rpc::version_info> {
 public:
  explicit version_receiver(rpc_game_connection* connection)
      : krel_rpc_channel_packet_handler("versioninfo"), connection_(connection) {}
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::version_info& message) override {
    connection_->received_version(message.client_version());
  }

 private:
  rpc_game_connection* connection_;
};

}  // namespace

rpc_game_connection::rpc_game_connection(game_server_shared& shared, int listen_port, const krk* server_key,
                                         const krk* root_key)
    : krel_server_rpc_socket(listen_port, server_key, role_server, &rpc_game_connection::status_changed, root_key),
      shared_(shared),
      accepted_at_(loop_clock.seconds),
      last_command_at_(loop_clock.seconds) {
  // Paired with the decrement in the destructor, so the cap in admit sees each live connection
  // once.
  ++shared_.open_connections;
  interface.register_packet_handler(new command_receiver(this));
  interface.register_packet_handler(new version_receiver(this));
}

rpc_game_connection::~rpc_game_connection() {
  // Logged first, so the character name is still available; if a delayed or failed close already
  // logged, this line is skipped.
  note_close("closed", "destroyed");
  // The session leaves the game (and saves the character) before the interface goes.
  session_.reset();
  --shared_.open_connections;
  // Gives back the per-address place that admit counted for this peer.
  shared_.address_closed(peer_address.sin_addr.s_addr);
}

int rpc_game_connection::login_failed() {
  // The count is kept per address across all connections and ages out after the shared memory
  // window, so reconnecting does not reset it.
  int count = shared_.note_failed_login(peer_address.sin_addr.s_addr, loop_clock.seconds);
  if (debug_level > 0 && count > 1) log("wrong password, " + std::to_string(count) + " lately from this address");
  return count;
}

void rpc_game_connection::log(const std::string& text) {
  server_log_connection("rpc", peer_address_text, ntohs(peer_address.sin_port), text);
}

void rpc_game_connection::status_changed(krel_server_rpc_socket* socket, const char* peer_name,
                                         const char* failure) {
  // The constructor registers this callback, so the socket passed in is this class.
  auto* self = static_cast<rpc_game_connection*>(socket);
  if (failure) {
    // The refusal the channel queued (the NACK line, the rejecting verdict) still goes out.
    self->close_delayed(failure);
  } else {
    // No failure means the peer proved its key; this is the only place a session opens.
    self->authenticated(peer_name);
  }
}

void rpc_game_connection::authenticated(const char* peer_name) {
  log(std::string("authenticated as '") + (peer_name ? peer_name : "(null)") + "'");
  // The session holds this connection as its game_output, so from here on its output becomes the
  // typed packets below.
  session_ = shared_.engine->open_session(*this, world::output_style::rpc);
}

const char* rpc_game_connection::pre_write_failure() {
  const char* failure = krel_server_rpc_socket::pre_write_failure();
  if (!failure) return nullptr;
  // A failed channel hands out nothing but what it queued before failing, so draining it tells
  // the client why it was refused; the delayed close bounds how long that may take.
  if (close_deadline == 0) close_delayed(failure);
  // During the TLS handshake the failure is returned, so the base gives up at once. Later it is
  // withheld, so writing goes on and drains the refusal until the delayed close's deadline.
  return state == state_tls_handshake ? failure : nullptr;
}

void rpc_game_connection::tick_second() {
  krel_server_rpc_socket::tick_second();
  // Once a close is scheduled, none of the limits below apply; the close deadline governs.
  if (close_deadline != 0) return;
  // Clients are untrusted: one that never finishes the handshakes, or floods us, is cut off
  // without disturbing anyone else.
  if (!session_ && loop_clock.seconds - accepted_at_ >= shared_.limits.auth_seconds) {
    transport_failed("authentication time limit");
    return;
  }
  if (idle_notice_sent_) {
    close_delayed("idle time limit");
    return;
  }
  if (session_ && loop_clock.seconds - last_command_at_ >= shared_.limits.idle_seconds) {
    // An abandoned session holds a place (and perhaps a character in the world): free it. The
    // word goes out in this turn's write pass, the close follows a second later.
    text("\nYou have been idle too long; goodbye.\n");
    idle_notice_sent_ = true;
    return;
  }
  // This is the number of bytes read since the previous tick. For example, 70000 in one second
  // exceeds the default 65536 and drops the connection, while 60000 does not. The early returns
  // above skip this check and leave the baseline where it was.
  uint32_t read_now = bytes_read - bytes_at_last_tick_;
  bytes_at_last_tick_ = bytes_read;
  if (read_now > shared_.limits.max_bytes_per_second) transport_failed("input flood");
}

void rpc_game_connection::note_close(const char* how, const char* reason) {
  // Only the first of "closing", "dropped" or "closed" is logged, so a scheduled close followed by
  // destruction yields one line.
  if (close_logged_) return;
  close_logged_ = true;
  std::string text = std::string(how) + ", reason '" + (reason ? reason : "(null)") + "'";
  if (session_ && !session_->character_name().empty()) text += ", character '" + session_->character_name() + "'";
  log(text);
}

void rpc_game_connection::do_delayed_close(const char* reason) {
  note_close("closing", reason);
  krel_server_rpc_socket::do_delayed_close(reason);
}

void rpc_game_connection::do_transport_failed_close(const char* reason) {
  note_close("dropped", reason);
  krel_server_rpc_socket::do_transport_failed_close(reason);
}

void rpc_game_connection::received_command(const std::string& text) {
  // Commands that arrive before authentication, or after a close is scheduled, are dropped and do
  // not reset the idle clock.
  if (!session_ || close_deadline != 0) return;
  last_command_at_ = loop_clock.seconds;
  session_->receive_packet(text);
  // session_ is tested again after receive_packet. A status line is logged only when the client's
  // reported status changes, and only at a debug level above 0.
  if (session_ && session_->client_status() != last_status_report_) {
    last_status_report_ = session_->client_status();
    if (debug_level > 0) log("status report: " + last_status_report_);
  }
}

void rpc_game_connection::received_version(const std::string& version) {
  if (!session_) return;
  session_->note_client_version(version);
  log("client version '" + session_->client_version() + "'");
}

void rpc_game_connection::text(std::string_view text) {
  // Each output call builds one message and queues it under the packet name the client dispatches
  // on.
  krel_client_rpc::text_block message;
  message.set_text(std::string(text));
  interface.tx_send_packet("text_block", message);
}

// Echo control travels as telnet bytes inside an ordinary text_block.
void rpc_game_connection::echo(bool on) { text(world::telnet_echo_bytes(on)); }

void rpc_game_connection::kv(std::string_view key, std::string_view value, int number) {
  krel_client_rpc::generic_kv_event message;
  message.set_key(std::string(key));
  message.set_kvalue(std::string(value));
  message.set_int_value(number);
  interface.tx_send_packet("kvp", message);
}

void rpc_game_connection::vitals(int hp, int max_hp, int mana, int max_mana, int move, int max_move) {
  tavik_rpc::hpbar_data message;
  message.set_hp(hp);
  message.set_max_hp(max_hp);
  message.set_mana(mana);
  message.set_max_mana(max_mana);
  message.set_move(move);
  message.set_max_move(max_move);
  interface.tx_send_packet("hpbar", message);
}

void rpc_game_connection::enemy(std::string_view name, int health_percent) {
  tavik_rpc::enemy_hp_data message;
  message.set_enemy_name(std::string(name));
  message.set_health_percent(health_percent);
  interface.tx_send_packet("enemyhp", message);
}

void rpc_game_connection::sky(int outdoors, int sky_visible, int overcast, int time_of_day_minutes,
                              std::string_view printed_time) {
  tavik_rpc::sky_and_time message;
  message.set_outdoors(outdoors);
  message.set_sky_visible(sky_visible);
  message.set_overcast(overcast);
  message.set_spare_4(0);
  message.set_time_of_day_minutes(time_of_day_minutes);
  message.set_printed_time_of_day_string(std::string(printed_time));
  interface.tx_send_packet("skystate", message);
}

void rpc_game_connection::channel(std::string_view channel_name, std::string_view text) {
  krel_client_rpc::channel_send_data message;
  message.set_channel_name(std::string(channel_name));
  message.set_sent_message(std::string(text));
  interface.tx_send_packet("channelsend", message);
}

void rpc_game_connection::sound(std::string_view name) {
  krel_client_rpc::audio_playout_data message;
  message.set_short_clip_filename(std::string(name));
  interface.tx_send_packet("sound", message);
}

void rpc_game_connection::popup_create(std::string_view name, std::string_view display_name, int width,
                                       int height, std::string_view command, std::string_view options) {
  tavik_rpc::popup_window message;
  message.set_name(std::string(name));
  message.set_display_name(std::string(display_name));
  message.set_width(width);
  message.set_height(height);
  message.set_command(std::string(command));
  message.set_options(std::string(options));
  interface.tx_send_packet("popup_window_create", message);
}

void rpc_game_connection::terrain_metadata(const std::vector<world::terrain_colours>& table) {
  tavik_rpc::room_terrain_metadata message;
  // The four colours go into four parallel repeated fields, so entry i of the table is index i in
  // each.
  for (const auto& entry : table) {
    message.add_base_colour(entry.base);
    message.add_spare_colour(entry.spare);
    message.add_second_colour(entry.second);
    message.add_third_colour(entry.third);
  }
  interface.tx_send_packet("room_terrain_metadata", message);
}

void rpc_game_connection::icons(int not_wielding, int asleep, int burning_hands, int shocking_grasp,
                                int sickening_touch) {
  tavik_rpc::icon_bar_data message;
  message.set_not_wielding(not_wielding);
  message.set_asleep(asleep);
  message.set_burning_hands(burning_hands);
  message.set_shocking_grasp(shocking_grasp);
  message.set_sickening_touch(sickening_touch);
  message.set_spare_6(0);
  interface.tx_send_packet("iconbar", message);
}

// A session that ends asks for a delayed close, so the output it queued last still reaches the
// client.
void rpc_game_connection::close_connection() { close_delayed("session ended"); }
