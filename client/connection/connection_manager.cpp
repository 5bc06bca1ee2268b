/*
 * Runs the main window's single game connection. Each connect first resolves the host: at once
 * through the resolver, or, when the name cache has no answer yet, on a worker thread whose answer
 * returns as an event on the main loop. It then builds a TLS text socket or an RPC socket with the
 * stored TLS settings and keys. current_ is the only link to a socket. It is cleared before the
 * socket is detached and closed; sockets report their close through socket_closed and their
 * destruction through forget. pending_kind_, pending_port_ and lookup_ticket_ carry a connect from
 * its lookup to its answer.
 */
#include "client/connection/connection_manager.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <string>

#include "client/connection/rpc_socket.h"
#include "client/connection/ssl_socket.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/event_queue.h"
#include "core/text_utils.h"
#include "core/threads.h"
#include "net/name_cache.h"

namespace {

// The worker polls every 10 ms, so it checks the cache at most 6000 times before posting its
// answer anyway. The main loop then finds no address in the cache and reports the failure.
constexpr int lookup_wait_limit_ms = 60000;

// Created by start_background_lookup and freed by the worker once it has posted its answer; host
// is copied in bounded by its 128 bytes.
struct lookup_request {
  char host[128];
  int ticket;
  std::weak_ptr<connection_manager::lookup_answer_target> target;
};

// The answer on the GUI thread: it reaches its manager only while the manager lives, and does
// something only while the manager still waits for that ticket.
class lookup_answer_event : public krel_event_base {
 public:
  // The host is copied into a std::string so that the event stays valid after the worker deletes
  // the request it came from.
  explicit lookup_answer_event(const lookup_request& request)
      : host_(request.host), ticket_(request.ticket), target_(request.target) {}
  // The destructor resets the only shared owner of the target, so after that lock yields null and
  // the answer is dropped.
  void fire() override {
    if (auto target = target_.lock()) target->answered(host_.c_str(), ticket_);
  }

 private:
  std::string host_;
  int ticket_;
  std::weak_ptr<connection_manager::lookup_answer_target> target_;
};

// The worker: resolves through the cache (waiting for a lookup another thread already runs) and
// hands the answer to the main loop through the event queue.
void lookup_worker(void* argument) {
  auto* request = static_cast<lookup_request*>(argument);
  dns_start_lookup(request->host, 1);
  sockaddr_in address{};
  // A cache result of 1 is treated as still looking up. The loop sleeps 10 ms per round and stops
  // on any other result or at the limit. The answer is posted either way, and the main loop reads
  // the cache itself.
  for (int waited = 0; dns_cache_lookup(request->host, &address) == 1 && waited < lookup_wait_limit_ms; waited += 10)
    usleep(10000);
  // The event copies everything it needs, so the request can be freed right after posting.
  post_event(new lookup_answer_event(*request), 0);
  delete request;
}

}  // namespace

connection_manager::connection_manager(connection_owner& owner, telnet_parser_sink& parser_sink,
                                       SSL_CTX* tls_context)
    : owner_(owner),
      parser_(parser_sink),
      tls_context_(tls_context),
      lookup_target_(std::make_shared<lookup_answer_target>(*this)) {}

// The target is reset first so that no lookup answer delivered from here on can call into a
// manager being destroyed.
connection_manager::~connection_manager() {
  // An answer still on its way finds no manager now.
  lookup_target_.reset();
  drop_current("connection manager gone");
}

void connection_manager::set_keys(const krk* client_key, const krk* root_key) {
  client_key_ = client_key;
  root_key_ = root_key;
}

void connection_manager::set_tls_peer_check(const char* host_name, bool verify) {
  // A null host name is stored as an empty string; names longer than the buffer are cut to its 256
  // bytes.
  safe_strcpy(tls_host_name_, host_name ? host_name : "", sizeof tls_host_name_);
  tls_verify_ = verify;
}

void connection_manager::set_identity(const char* identity) {
  safe_strcpy(identity_, identity ? identity : "", sizeof identity_);
}

int connection_manager::socket_helper_do_dns_lookup(const char* host, krel_string_buffer& address_text) {
  sockaddr_in address{};
  // Any nonzero result from dns_lookup is a failure, and nothing is appended to address_text.
  if (dns_lookup(host, &address) != 0) {
    if (debug_level > 1) log_printf("Error in socket_helper_do_dns_lookup(), dns lookup failed.\n");
    return 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
  address_text.appendf("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  return 1;
}

// dynamic_cast yields null when there is no connection or it is of the other kind.
rpc_socket* connection_manager::current_rpc_socket() { return dynamic_cast<rpc_socket*>(current_); }
ssl_socket* connection_manager::current_text_socket() { return dynamic_cast<ssl_socket*>(current_); }

int connection_manager::start_ordinary_ssl_connect(const char* host, int port) {
  // A second connect is refused while a socket exists or a lookup still waits, so at most one
  // attempt is ever in flight.
  if (current_ || pending_kind_) {
    if (debug_level > 0) log_printf("Error in start_ordinary_ssl_connect(), connection already in progress?\n");
    return 0;
  }
  sockaddr_in cached{};
  // A null host or a dotted IPv4 address skips the cache check. A name with a nonzero cache result
  // goes to the worker. A cached name (result 0) is resolved at once below.
  if (host && !is_dotted_ipv4(host) && dns_cache_lookup(host, &cached) != 0)
    return start_background_lookup(1, host, port);
  krel_string_buffer address;
  if (!socket_helper_do_dns_lookup(host, address)) return 0;
  return start_text_socket(address.text(), port);
}

int connection_manager::start_text_socket(const char* address, int port) {
  // Only the text path resets the shared parser, so each text connection starts parsing from a
  // fresh state.
  parser_.reset_parser();
  auto* socket = new ssl_socket(this);
  socket->set_tls_client_context(tls_context_);
  socket->set_tls_host_name(tls_host_name_);
  socket->set_tls_verify(tls_verify_);
  // current_ is set before start so that any report raised inside start reaches the manager. The
  // check below skips the cleanup when such a report has already dropped the socket.
  current_ = socket;
  int started = socket->start_connection(address, port);
  if (!started && current_ == socket) {
    // Nothing will ever report on a socket whose start failed at once: let the registry have it.
    current_ = nullptr;
    socket->detach();
    socket->transport_failed("start failed");
  }
  return started;
}

int connection_manager::start_rpc_connect(const char* host, int port) {
  if (current_ || pending_kind_) {
    if (debug_level > 0) log_printf("Error in start_rpc_connect(), connection already in progress?\n");
    return 0;
  }
  sockaddr_in cached{};
  if (host && !is_dotted_ipv4(host) && dns_cache_lookup(host, &cached) != 0)
    return start_background_lookup(2, host, port);
  krel_string_buffer address;
  if (!socket_helper_do_dns_lookup(host, address)) return 0;
  return start_rpc_socket(address.text(), port);
}

int connection_manager::start_rpc_socket(const char* address, int port) {
  // The key pointers are passed as they stand; they may still be null if set_keys was never
  // called.
  auto* socket = new rpc_socket(this, client_key_, root_key_);
  socket->set_tls_client_context(tls_context_);
  socket->set_tls_host_name(tls_host_name_);
  socket->set_tls_verify(tls_verify_);
  current_ = socket;
  int started = socket->start(address, port);
  if (!started && current_ == socket) {
    current_ = nullptr;
    socket->detach();
    socket->transport_failed("start failed");
  }
  return started;
}

// The resolver may take seconds; the window must not wait for it.
int connection_manager::start_background_lookup(int kind, const char* host, int port) {
  auto* request = new lookup_request{};
  safe_strcpy(request->host, host, sizeof request->host);
  // Tickets only grow, so the answer to an older lookup can never match a newer one's ticket.
  request->ticket = ++last_lookup_ticket_;
  request->target = lookup_target_;
  // The pending state is set before the thread starts so that an answer arriving at once finds its
  // connect waiting.
  pending_kind_ = kind;
  pending_port_ = port;
  lookup_ticket_ = request->ticket;
  // When no thread can be started, the pending state is undone and the lookup runs synchronously
  // on this thread instead.
  if (!launch_thread("dns lookup", lookup_worker, request)) {
    pending_kind_ = 0;
    delete request;
    krel_string_buffer address;
    if (!socket_helper_do_dns_lookup(host, address)) return 0;
    return kind == 1 ? start_text_socket(address.text(), port) : start_rpc_socket(address.text(), port);
  }
  if (debug_level > 2) log_printf("connection_manager - looking up '%s' in the background.\n", host);
  // 1 here means only that the lookup is under way; the connect itself starts later in
  // finish_pending_connect.
  return 1;
}

void connection_manager::lookup_answered(const char* host, int ticket) {
  // close_connection and abandon_attempt clear pending_kind_, and a newer lookup changes
  // lookup_ticket_; either one makes a late answer do nothing.
  if (pending_kind_ && lookup_ticket_ == ticket) finish_pending_connect(host);
}

void connection_manager::finish_pending_connect(const char* host) {
  int kind = pending_kind_;
  int port = pending_port_;
  // Cleared before the socket starts, so a duplicate answer is ignored and lookup_pending reads
  // false from here on.
  pending_kind_ = 0;
  // Only the cache is asked here: a second lookup on this thread is what the worker spared it.
  sockaddr_in found{};
  krel_string_buffer address;
  // Cache result 0 means found, the same test the worker's loop ends on.
  int started = dns_cache_lookup(host, &found) == 0;
  if (started) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&found.sin_addr.s_addr);
    address.appendf("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  } else if (debug_level > 1) {
    log_printf("Error in socket_helper_do_dns_lookup(), dns lookup failed.\n");
  }
  if (started) started = kind == 1 ? start_text_socket(address.text(), port) : start_rpc_socket(address.text(), port);
  // The owner hears of both a failed lookup and a socket start that failed straight away.
  if (!started) owner_.disconnect_with_message("Unable to look up address for game server.");
}

void connection_manager::drop_current(const char* reason) {
  if (game_connection* connection = current_) {
    // current_ is cleared before the close, so the socket's own close report fails the check in
    // socket_closed and never reaches socket_disconnect.
    current_ = nullptr;
    connection->detach();
    connection->close_connection(reason);
  }
}

void connection_manager::close_connection() {
  // A connect still waiting for its lookup is given up; its answer will find nothing to do.
  pending_kind_ = 0;
  // The socket's close runs socket_disconnect at once, which shows the disconnected block and
  // forgets the socket.
  if (current_) current_->close_connection("close_connection");
  // Drops and closes whatever socket is still current after the first close.
  drop_current("close_connection");
}

void connection_manager::abandon_attempt() {
  pending_kind_ = 0;
  drop_current("abandoned");
}

void connection_manager::socket_closed(const game_connection* socket, const char* message) {
  // Reports from a socket that is no longer current are ignored.
  if (!current_ || socket != current_) return;
  socket_disconnect(message);
}

void connection_manager::socket_disconnect(const char* message) {
  // The owner is told before the socket is dropped; a null message becomes the generic closed
  // text.
  owner_.disconnect_with_message(message ? message : "Connection to server closed.\n");
  if (!current_) {
    if (debug_level > 0) log_printf("Error in socket_disconnect(), no connection available?\n");
    return;
  }
  drop_current("socket_disconnect");
}

void connection_manager::forget(const game_connection* socket) {
  // Only the current socket is cleared; destruction of an already forgotten socket changes
  // nothing.
  if (socket == current_) current_ = nullptr;
}

void connection_manager::send_command(const char* text) {
  if (!current_) {
    if (debug_level > 0) log_printf("Error in send_command(), no connection available?\n");
    return;
  }
  // A null command is sent as the text "(null)".
  current_->send_command_line(text ? text : "(null)");
}

bool connection_manager::is_connected() const { return current_ && current_->is_connected(); }

int connection_manager::get_latency(int* observed, int* observed_average, int* peer, int* peer_average) {
  *observed = *observed_average = *peer = *peer_average = 0;
  if (!is_connected()) return 0;
  return current_->get_latency(observed, observed_average, peer, peer_average);
}

void connection_manager::send_version_info() {
  if (current_) current_->send_version_info(identity_);
}

void connection_manager::process_received_text(const char* bytes, int length) {
  // Received text is dropped when there is no socket.
  if (current_) current_->parse_received_text(parser_, bytes, length);
}
