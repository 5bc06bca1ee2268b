/*
 * Serves one client on the TLS text port. The base socket does the TLS handshake,
 * start_connection_success opens a game session with text output, and read_connected passes raw
 * input to that session. Output is written into a filter-chain accumulator whose buffer limit
 * bounds what a slow reader can pile up. tick_second applies the same time, idle and input-rate
 * limits as the RPC connection.
 */
#include "server/net_text_connection.h"

#include <arpa/inet.h>

#include "core/clock.h"
#include "core/log.h"
#include "net/filter_chain_output.h"

text_game_connection::text_game_connection(game_server_shared& shared, int listen_port)
    : krel_server_socket_writeable(listen_port, true),
      shared_(shared),
      output_(new krel_server_socket_filter_accumulator),
      accepted_at_(loop_clock.seconds),
      last_command_at_(loop_clock.seconds) {
  ++shared_.open_connections;
  // A client that stops reading must not make the server hold its output without end.
  output_->queue.set_buffer_limit(shared_.limits.output_buffer_limit);
}

text_game_connection::~text_game_connection() {
  note_close("closed", "destroyed");
  // The session goes before output_ is deleted, since it was opened with this connection as its
  // output.
  session_.reset();
  delete output_;
  --shared_.open_connections;
  shared_.address_closed(peer_address.sin_addr.s_addr);
}

int text_game_connection::login_failed() {
  int count = shared_.note_failed_login(peer_address.sin_addr.s_addr, loop_clock.seconds);
  if (debug_level > 0 && count > 1) log("wrong password, " + std::to_string(count) + " lately from this address");
  return count;
}

void text_game_connection::log(const std::string& text) {
  server_log_connection("text", peer_address_text, ntohs(peer_address.sin_port), text);
}

void text_game_connection::start_connection_success() {
  log("TLS handshake done");
  // This port has no key authentication: the session opens as soon as TLS succeeds, so
  // auth_seconds covers the handshake alone.
  session_ = shared_.engine->open_session(*this, world::output_style::text);
}

void text_game_connection::start_connection_failed(const char* reason) {
  transport_failed(reason ? reason : "handshake failed");
}

void text_game_connection::tick_second() {
  // Unlike the RPC connection, no base per-second work runs first.
  if (close_deadline != 0) return;
  if (!session_ && loop_clock.seconds - accepted_at_ >= shared_.limits.auth_seconds) {
    transport_failed("handshake time limit");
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
  uint32_t read_now = bytes_read - bytes_at_last_tick_;
  bytes_at_last_tick_ = bytes_read;
  if (read_now > shared_.limits.max_bytes_per_second) transport_failed("input flood");
}

void text_game_connection::read_connected() {
  char buffer[read_chunk_size];
  int count = read_fd_raw(buffer, sizeof buffer);
  // Input that arrives before the session exists, or after a close is scheduled, is read and
  // discarded and does not reset the idle clock.
  if (count <= 0 || !session_ || close_deadline != 0) return;
  last_command_at_ = loop_clock.seconds;
  session_->receive(std::string_view(buffer, static_cast<size_t>(count)));
  if (session_ && session_->client_status() != last_status_report_) {
    last_status_report_ = session_->client_status();
    if (debug_level > 0) log("status report: " + last_status_report_);
  }
}

// A null text is written as "(null)".
int text_game_connection::write_text(const char* text) { return output_->write_text(text ? text : "(null)"); }

void text_game_connection::text(std::string_view text) {
  output_->write_bytes(text.data(), static_cast<int>(text.size()));
}

void text_game_connection::echo(bool on) { text(world::telnet_echo_bytes(on)); }

// An overflowing output queue, bounded in the constructor, is reported as the write failure.
const char* text_game_connection::pre_write_failure() { return filter_chain_write_overflow(output_); }

krel_socket_buffer* text_game_connection::next_outgoing_frame() { return next_frame_from_filter_chain(output_, output_); }

// Logs once per connection; the destructor's "closed" line appears only if no close was logged
// before.
void text_game_connection::note_close(const char* how, const char* reason) {
  if (close_logged_) return;
  close_logged_ = true;
  std::string text = std::string(how) + ", reason '" + (reason ? reason : "(null)") + "'";
  if (session_ && !session_->character_name().empty()) text += ", character '" + session_->character_name() + "'";
  log(text);
}

void text_game_connection::do_delayed_close(const char* reason) {
  note_close("closing", reason);
  krel_server_socket_writeable::do_delayed_close(reason);
}

void text_game_connection::do_transport_failed_close(const char* reason) {
  note_close("dropped", reason);
  krel_server_socket_writeable::do_transport_failed_close(reason);
}

// A delayed close lets the last queued output go out.
void text_game_connection::close_connection() { close_delayed("session ended"); }
