/*
 * Drives the client side of the RPC socket for the end-to-end tests and logs what the server sends
 * into an rpc_client_record. The constructor registers one recording_receiver per service. Each
 * receiver turns a decoded message into a summary string and appends it, with a steady-clock
 * timestamp, to whichever record the socket currently points at; text_block text is also
 * concatenated into record->text. Status callbacks, close overrides and keepalive results set
 * flags and counters on the same record. The wait helpers run the loop until a summary shows up
 * after a given packet index, and connect_new_character chains them through the new-character
 * prompts.
 */
#include "tests/server_integration/scripted_rpc_client.h"

#include <functional>

#include "krel_mud/client_interface/tavik_rpc_messages.pb.h"
#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "core/clock.h"
#include "krel_rpc/dev_keys.h"
#include "tests/net/net_test_support.h"

namespace {

// Function-local statics make the key import run once, on the first call, and every later call
// returns that same object.
const krk& client_key() {
  static krk key;
  static bool loaded = key.importv2(krel_dev_client_key_blob, krel_dev_client_key_blob_length,
                                    krel_dev_client_key_passphrase) == 1;
  (void)loaded;
  return key;
}

// Same once-only pattern as client_key, loading from the development root public key text; the
// result is passed as the socket's last constructor argument.
const krk& root_key() {
  static krk key;
  static bool loaded = key.ipkt(krel_dev_root_public_key_text) == 1;
  (void)loaded;
  return key;
}

// Packet handler for one service. The base class is given the service name, and each decoded
// message reaches do_packet_handler by reference.
template <class Message>
class recording_receiver final : public krel_rpc_channel_packet_handler<Message> {
 public:
  using summarise = std::function<std::string(const Message&)>;
  // record: the socket's pointer to its record, which follows the record when it goes first.
  recording_receiver(const char* service, rpc_client_record* const* record, summarise summary)
      : krel_rpc_channel_packet_handler<Message>(service), service_(service), record_(record),
        summary_(std::move(summary)) {}
  // record_ is dereferenced when the packet arrives, not at construction, so after detach_record
  // the packet lands in the socket's own record. The append to record->text must come before the
  // push_back, because the push_back moves text out. For example, two text_block packets "a" and
  // "b" leave text "ab" and two entries in packets.
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&, Message& message) override {
    std::string text = summary_(message);
    rpc_client_record* record = *record_;
    if (service_ == "text_block") record->text += text;
    record->packets.push_back({service_, std::move(text), std::chrono::steady_clock::now()});
  }

 private:
  // Kept as a std::string so the comparison with "text_block" is by content, not by pointer.
  std::string service_;
  // Address of the socket's record_ member, shared by every receiver of one socket, so a single
  // reassignment redirects them all.
  rpc_client_record* const* record_;
  summarise summary_;
};

// Registers a heap-allocated receiver; the interface is handed a raw pointer and nothing here
// keeps a copy of it.
template <class Message>
void record(krel_rpc_channel_interface& iface, const char* service, rpc_client_record* const* r,
            std::function<std::string(const Message&)> summary) {
  iface.register_packet_handler(new recording_receiver<Message>(service, r, std::move(summary)));
}

// Space-separated decimals with no leading or trailing space; for example {1, 0, 30} gives "1 0
// 30", and an empty list gives "". Bool and int fields convert to long long on the way in.
std::string join(std::initializer_list<long long> values) {
  std::string out;
  for (long long v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
  return out;
}

}  // namespace

// Counts each packet whose service equals the name exactly, whatever its summary; the result is
// zero when none match.
int rpc_client_record::count(const std::string& service) const {
  int n = 0;
  for (const auto& p : packets) n += p.service == service;
  return n;
}

bool rpc_client_record::has(const std::string& service, const std::string& summary_part) const {
  return has_since(0, service, summary_part);
}

// Linear scan from index first; a first at or past packets.size() returns false at once. The match
// is a substring search, so an empty summary_part matches any packet of that service.
bool rpc_client_record::has_since(size_t first, const std::string& service, const std::string& summary_part) const {
  for (size_t i = first; i < packets.size(); ++i)
    if (packets[i].service == service && packets[i].summary.find(summary_part) != std::string::npos) return true;
  return false;
}

// A null key falls back to the development client key. record_ and record_->client are linked
// before any handler is registered and before start, so every later handler and callback finds a
// record. The handlers receive &record_, the member's address, rather than its current value.
scripted_rpc_client::scripted_rpc_client(rpc_client_record* r, int port, SSL_CTX* tls, const krk* key)
    : krel_server_rpc_socket(port, key ? key : &client_key(), role_client, &scripted_rpc_client::status, &root_key()),
      record_(r) {
  record_->client = this;
  // Each summary lambda fixes the text that has() and wait_for_packet_since() search. For example,
  // an hpbar with hp 10, max 20, mana 0, max 5, move 3, max 3 is summarised as "10 20 0 5 3 3".
  record<krel_client_rpc::text_block>(interface, "text_block", &record_, [](auto& m) { return m.text(); });
  record<krel_client_rpc::generic_kv_event>(interface, "kvp", &record_, [](auto& m) {
    return m.key() + "=" + m.kvalue() + "/" + std::to_string(m.int_value());
  });
  record<tavik_rpc::hpbar_data>(interface, "hpbar", &record_, [](auto& m) {
    return join({m.hp(), m.max_hp(), m.mana(), m.max_mana(), m.move(), m.max_move()});
  });
  record<tavik_rpc::enemy_hp_data>(interface, "enemyhp", &record_, [](auto& m) {
    return m.enemy_name() + " " + std::to_string(m.health_percent());
  });
  record<tavik_rpc::sky_and_time>(interface, "skystate", &record_, [](auto& m) {
    return join({m.outdoors(), m.sky_visible(), m.overcast(), m.time_of_day_minutes()}) + " " +
           m.printed_time_of_day_string();
  });
  record<krel_client_rpc::channel_send_data>(interface, "channelsend", &record_, [](auto& m) {
    return m.channel_name() + ": " + m.sent_message();
  });
  record<krel_client_rpc::audio_playout_data>(interface, "sound", &record_,
                                              [](auto& m) { return m.short_clip_filename(); });
  record<tavik_rpc::popup_window>(interface, "popup_window_create", &record_, [](auto& m) {
    return m.name() + " " + m.display_name() + " " + m.command();
  });
  // Summarises only how many base colours arrived, not their values.
  record<tavik_rpc::room_terrain_metadata>(interface, "room_terrain_metadata", &record_, [](auto& m) {
    return std::to_string(m.base_colour_size());
  });
  record<tavik_rpc::icon_bar_data>(interface, "iconbar", &record_, [](auto& m) {
    return join({m.not_wielding(), m.asleep(), m.burning_hands(), m.shocking_grasp(), m.sickening_touch()});
  });
  // The TLS context and host name are set before start so the connection uses them.
  set_tls_client_context(tls);
  set_tls_host_name("127.0.0.1");
  start("127.0.0.1", port);
}

// Setting destroyed lets wait loops that test it stop early. Clearing client keeps the record's
// destructor from calling into this socket afterwards.
scripted_rpc_client::~scripted_rpc_client() {
  record_->destroyed = true;
  record_->client = nullptr;
}

// When the record goes first, it tells a live socket to write into its own record. Each destructor
// clears the link the other would follow.
rpc_client_record::~rpc_client_record() {
  if (client) client->detach_record();
}

// Passed to the base as a plain function, so it recovers the object with static_cast. A non-null
// failure is stored and forwarded to transport_failed; a null failure marks the record
// authenticated.
void scripted_rpc_client::status(krel_server_rpc_socket* socket, const char*, const char* failure) {
  auto* self = static_cast<scripted_rpc_client*>(socket);
  if (failure) {
    self->record_->failure = failure;
    self->transport_failed(failure);
  } else {
    self->record_->authenticated = true;
  }
}

// Records the close before the base runs. A null reason is stored as "(null)" because a
// std::string cannot be built from a null pointer.
void scripted_rpc_client::do_delayed_close(const char* reason) {
  record_->closed = true;
  record_->close_reason = reason ? reason : "(null)";
  krel_server_rpc_socket::do_delayed_close(reason);
}

// Only the first close reason is kept: if do_delayed_close already ran, its reason survives a
// later transport failure.
void scripted_rpc_client::do_transport_failed_close(const char* reason) {
  if (!record_->closed) {
    record_->closed = true;
    record_->close_reason = reason ? reason : "(null)";
  }
  krel_server_rpc_socket::do_transport_failed_close(reason);
}

// Every result is counted and failures are counted separately; all five values then go to the base
// unchanged.
void scripted_rpc_client::keepalive_result(int failed, int own_latency, int own_average, int peer_latency,
                                           int peer_average) {
  ++record_->keepalive_results;
  if (failed) ++record_->keepalive_failures;
  krel_server_rpc_socket::keepalive_result(failed, own_latency, own_average, peer_latency, peer_average);
}

// The line feed is added here, so callers pass the bare command.
void scripted_rpc_client::send_line(const std::string& line) {
  krel_client_rpc::text_block message;
  message.set_text(line + "\n");
  interface.tx_send_packet("text_block", message);
}

// Sent on the versioninfo service with a fixed uuid and protocol string; only the version varies.
void scripted_rpc_client::send_version(const std::string& version) {
  krel_client_rpc::version_info message;
  message.set_client_version(version);
  message.set_client_uuid("00000000-test");
  message.set_client_protocol("krel_proto_rpc_1.0");
  interface.tx_send_packet("versioninfo", message);
}

bool wait_for_text_since(rpc_client_record& r, size_t first, const std::string& what, double timeout_s) {
  return wait_for_packet_since(r, first, "text_block", what, timeout_s);
}

// The loop also ends when the record is destroyed, but that is not success: the final has_since
// re-check returns true only if the summary really arrived.
bool wait_for_packet_since(rpc_client_record& r, size_t first, const std::string& service,
                           const std::string& summary_part, double timeout_s) {
  return run_loop_until([&] { return r.has_since(first, service, summary_part) || r.destroyed; }, timeout_s) &&
         r.has_since(first, service, summary_part);
}

// Answers the prompts in order: authentication, version, name, (y/n), password, repeat, and
// finally the first map tag. Any stage that misses its reply returns null.
scripted_rpc_client* connect_new_character(rpc_client_record& r, int port, SSL_CTX* tls, const std::string& name,
                                           const std::string& password, login_timings* timings) {
  update_loop_clock();
  auto started = std::chrono::steady_clock::now();
  auto* client = new scripted_rpc_client(&r, port, tls);
  // The predicate also ends on destroyed so a dropped connection stops the wait early; the
  // !r.authenticated test then turns that into a null return.
  if (!run_loop_until([&] { return r.authenticated || r.destroyed; }, 20, 0) || !r.authenticated) return nullptr;
  if (timings) {
    timings->connect_to_authenticated_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }
  client->send_version("brindlemark-test 1.0");
  if (!wait_for_text_since(r, 0, "By what name")) return nullptr;
  // mark is the packet count before each line is sent, so each wait sees only replies that arrive
  // afterwards and an earlier packet cannot satisfy a later wait.
  size_t mark = r.packets.size();
  client->send_line(name);
  if (!wait_for_text_since(r, mark, "(y/n)")) return nullptr;
  mark = r.packets.size();
  client->send_line("y");
  if (!wait_for_text_since(r, mark, "Choose a password")) return nullptr;
  mark = r.packets.size();
  client->send_line(password);
  if (!wait_for_text_since(r, mark, "again")) return nullptr;
  mark = r.packets.size();
  // Taken just before the repeated password goes out; this is where password_to_room_ms starts.
  auto sent = std::chrono::steady_clock::now();
  client->send_line(password);
  if (!wait_for_text_since(r, mark, ";smap;")) return nullptr;
  if (timings) {
    // Uses the arrival stamp of the first map-tagged text_block after mark, not the time the wait
    // returned. For example, sent at t and the packet stamped at t+85 ms gives 85.
    for (size_t i = mark; i < r.packets.size(); ++i) {
      if (r.packets[i].service == "text_block" && r.packets[i].summary.find(";smap;") != std::string::npos) {
        timings->password_to_room_ms = std::chrono::duration<double, std::milli>(r.packets[i].at - sent).count();
        break;
      }
    }
  }
  return client;
}
