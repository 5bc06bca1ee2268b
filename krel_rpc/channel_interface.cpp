/*
 * Turns outgoing packets, requests and responses into frames on a FIFO of pool-allocated nodes,
 * which the owner drains with tx_take_frame. Each received frame is routed by its message type:
 * packets and requests go to the registered handler whose service name matches, and responses and
 * failures go to the pending transaction with the same id. A sent transaction stays owned in
 * pending_ until a response, a timeout in tick or shutdown removes it. tick expects one call a
 * second; it ages the pending transactions and counts down to the next keepalive ping. Transaction
 * ids come from one counter shared by every interface in the process.
 */
#include "krel_rpc/channel_interface.h"

#include <new>

#include "core/clock.h"
#include "core/log.h"
#include "core/pool.h"
#include "core/random.h"
#include "core/text_utils.h"
#include "krel_rpc/keepalive_service.h"
#include "krel_rpc/rpc_notify.h"

// One queued outgoing frame; next links the nodes in send order and is null on the tail.
struct krel_rpc_channel_interface_node {
  krel_rpc_channel_interface_node* next = nullptr;
  krel_rpc_frame frame;
};

namespace {

// Nodes are carved from this pool with placement new, so each one must be destroyed explicitly
// before give_back, as tx_take_frame and the destructor do.
krel_object_pool node_pool("struct krel_rpc_channel_interface_node", sizeof(krel_rpc_channel_interface_node), 1024);

// Process-wide and incremented before use, so the first transaction id is 1.
uint32_t last_transaction_id = 0;

}  // namespace

// A null name still yields an object: it is stored as an empty string with has_name_ false, and a
// sanity notice is raised. The countdown that tick decrements starts at the full timeout.
krel_rpc_channel_transaction_private_base::krel_rpc_channel_transaction_private_base(const char* service_name,
                                                                                     int timeout_ms)
    : service_name_(service_name ? service_name : ""), has_name_(service_name != nullptr), timeout_ms_(timeout_ms),
      remaining_ms_(timeout_ms) {
  if (!service_name) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_auth,
                    "Error in krel_rpc_channel_transaction_private_base constructor, null service name?");
  }
}

// The type name is checked before parsing. A null or empty payload leaves message untouched and
// still counts as success, because serialise sends a zero-size message as a null payload with
// length 0.
int krel_rpc_try_extract_proto(const char* class_name, const std::string& expected, const krel_frameinfo& info,
                               const uint8_t* payload, int length, google::protobuf::MessageLite& message) {
  if (!word_equal(info.proto_name().c_str(), expected.c_str())) {
    krel_rpc_notify_text(krel_notice_perr, krel_subsystem_rpc_interface,
                         std::string("Error in ") + class_name + "::try_extract_proto(), expected proto type '" +
                             expected + "', got type '" + info.proto_name() + "'.");
    return 0;
  }
  if (payload && length > 0 && !message.ParseFromArray(payload, length)) {
    krel_rpc_notify_text(krel_notice_perr, krel_subsystem_rpc_interface,
                         std::string("Error in ") + class_name + "::try_extract_proto(), parse failed for type '" +
                             expected + "'.");
    return 0;
  }
  return 1;
}

// Any nonzero error_code sends only the failure frame, and response is ignored.
void krel_rpc_answer_request(krel_rpc_channel_interface* iface, const krel_frameinfo& request, int error_code,
                             const char* error_text, const google::protobuf::MessageLite& response) {
  if (error_code != 0) {
    iface->send_transaction_failure_response(request, error_code, error_text);
  } else {
    iface->send_transaction_response(request, response);
  }
}

// Registering the keepalive service here means every interface answers "rpc/ping", and a later
// transaction handler with that name is refused as a duplicate.
krel_rpc_channel_interface::krel_rpc_channel_interface() : clock_(now_ms) {
  register_transaction_handler(new rpc_channel_keepalive_service(this));
}

// Each node is destroyed explicitly, which frees its frame's info and payload, before its memory
// goes back to the pool.
krel_rpc_channel_interface::~krel_rpc_channel_interface() {
  while (queue_head_) {
    node* n = queue_head_;
    queue_head_ = n->next;
    n->~node();
    node_pool.give_back(n);
  }
  queue_tail_ = nullptr;
  // Pending transactions are destroyed without completing; handlers go with their vectors.
  pending_.clear();
}

// The handler is wrapped at once, so every refusing return destroys it. Names are compared with
// word_equal in a linear scan over the handlers already registered.
int krel_rpc_channel_interface::register_packet_handler(krel_rpc_channel_packet_handler_base* handler) {
  std::unique_ptr<krel_rpc_channel_packet_handler_base> owned(handler);
  if (!handler || !handler->service_name()) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_interface,
                    "Error in krel_rpc_channel_interface::register_packet_handler(), null service name?");
    return 0;
  }
  for (const auto& existing : packet_handlers_) {
    if (word_equal(existing->service_name(), handler->service_name())) {
      krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_interface,
                           std::string("Error in krel_rpc_channel_interface::register_packet_handler(), duplicate "
                                       "service name '") +
                               handler->service_name() + "'.");
      return 0;
    }
  }
  packet_handlers_.push_back(std::move(owned));
  return 1;
}

// Works the same as register_packet_handler, but on the separate list that request frames are
// matched against.
int krel_rpc_channel_interface::register_transaction_handler(krel_rpc_channel_transaction_handler_base* handler) {
  std::unique_ptr<krel_rpc_channel_transaction_handler_base> owned(handler);
  if (!handler || !handler->service_name()) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_interface,
                    "Error in krel_rpc_channel_interface::register_transaction_handler(), null service name?");
    return 0;
  }
  for (const auto& existing : transaction_handlers_) {
    if (word_equal(existing->service_name(), handler->service_name())) {
      krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_interface,
                           std::string("Error in krel_rpc_channel_interface::register_transaction_handler(), "
                                       "duplicate service name '") +
                               handler->service_name() + "'.");
      return 0;
    }
  }
  transaction_handlers_.push_back(std::move(owned));
  return 1;
}

// Appends at the tail. A null tail means the queue is empty, so the new node also becomes the
// head.
void krel_rpc_channel_interface::queue_frame(std::unique_ptr<krel_frameinfo> info, std::unique_ptr<uint8_t[]> payload,
                                             int length) {
  node* n = new (node_pool.take()) node;
  n->frame.info = std::move(info);
  n->frame.payload = std::move(payload);
  n->frame.length = length;
  if (queue_tail_) {
    queue_tail_->next = n;
  } else {
    queue_head_ = n;
  }
  queue_tail_ = n;
}

// Pops the head. When the last node is taken, the tail is cleared too, so the next queue_frame
// starts a fresh list. The frame is moved out before the node is destroyed.
int krel_rpc_channel_interface::tx_take_frame(krel_rpc_frame& frame) {
  node* n = queue_head_;
  if (!n) return 0;
  queue_head_ = n->next;
  if (!queue_head_) queue_tail_ = nullptr;
  frame = std::move(n->frame);
  n->~node();
  node_pool.give_back(n);
  return 1;
}

// The size is checked before anything is allocated: 4000000 bytes passes and 4000001 is refused. A
// size of 0 succeeds with a null payload and length 0. A failed nothrow allocation is reported the
// same way as a failed serialisation.
int krel_rpc_channel_interface::serialise(const google::protobuf::MessageLite& message, const char* prefix,
                                          const char* service_name, std::unique_ptr<uint8_t[]>& payload,
                                          int& length) {
  size_t size = message.ByteSizeLong();
  if (size > static_cast<size_t>(max_message_size)) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_interface,
                    "Error in krel_rpc_channel_interface::%s(), service '%s', proto frame size %d is too large.", prefix,
                    service_name, static_cast<int>(size));
    return 0;
  }
  payload.reset();
  length = static_cast<int>(size);
  if (size == 0) return 1;
  payload.reset(new (std::nothrow) uint8_t[size]);
  if (!payload || !message.SerializeToArray(payload.get(), length)) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_interface,
                    "Error in krel_rpc_channel_interface::%s(), service '%s', proto serialize failed?", prefix,
                    service_name);
    payload.reset();
    return 0;
  }
  return 1;
}

// "(null)" stands in for a null name only in notices; the frame itself then carries an empty
// service name. A disabled interface refuses before any serialisation.
int krel_rpc_channel_interface::tx_send_packet(const char* service_name, const google::protobuf::MessageLite& message) {
  const char* name = service_name ? service_name : "(null)";
  if (disabled_) {
    krel_rpc_notify(krel_notice_softfail, krel_subsystem_rpc_interface,
                    "Warning in krel_rpc_channel_interface::tx_send_packet(), service '%s', interface is disabled.",
                    name);
    return 0;
  }
  std::unique_ptr<uint8_t[]> payload;
  int length = 0;
  if (!serialise(message, "tx_send_packet", name, payload, length)) return 0;
  auto info = std::make_unique<krel_frameinfo>();
  info->set_proto_name(message.GetTypeName());
  info->set_rpc_service_name(service_name ? service_name : "");
  info->set_message_type(msg_packet);
  queue_frame(std::move(info), std::move(payload), length);
  return 1;
}

// The id is assigned only after serialisation succeeds, so a refused send uses up no id. The frame
// is queued before the transaction joins pending_, at the front.
int krel_rpc_channel_interface::tx_own_and_send_transaction(krel_rpc_channel_transaction_private_base* transaction) {
  std::unique_ptr<krel_rpc_channel_transaction_private_base> owned(transaction);
  if (!transaction) return 0;
  const char* name = transaction->service_name() ? transaction->service_name() : "(null)";
  if (disabled_) {
    krel_rpc_notify(krel_notice_softfail, krel_subsystem_rpc_interface,
                    "Warning in krel_rpc_channel_interface::tx_own_and_send_transaction(), service '%s', interface is "
                    "disabled.",
                    name);
    return 0;
  }
  if (!transaction->service_name()) return 0;
  std::unique_ptr<uint8_t[]> payload;
  int length = 0;
  if (!serialise(transaction->request_message(), "tx_own_and_send_transaction", name, payload, length)) return 0;
  transaction->transaction_id_ = ++last_transaction_id;
  auto info = std::make_unique<krel_frameinfo>();
  info->set_proto_name(transaction->request_message().GetTypeName());
  info->set_rpc_service_name(transaction->service_name());
  info->set_message_type(msg_request);
  info->set_transaction_id(transaction->transaction_id_);
  info->set_timeout_ms(transaction->timeout_ms_);
  queue_frame(std::move(info), std::move(payload), length);
  pending_.push_front(std::move(owned));
  return 1;
}

// Response and failure frames take the same path, since both complete a pending transaction by id.
// An unknown type is only noticed and gets no reply.
void krel_rpc_channel_interface::rx_store_block(const krel_frameinfo& info, const uint8_t* payload, int length) {
  switch (info.message_type()) {
    case msg_packet: handle_received_packet(info, payload, length); break;
    case msg_request: handle_received_transaction(info, payload, length); break;
    case msg_response:
    case msg_failure: handle_transaction_response(info, payload, length); break;
    default:
      krel_rpc_notify(krel_notice_perr, krel_subsystem_rpc_interface,
                      "Error in krel_rpc_channel_interface::rx_store_block(), got bogus message type?");
      break;
  }
}

// A packet for an unknown service is dropped with a warning, and nothing is sent back.
void krel_rpc_channel_interface::handle_received_packet(const krel_frameinfo& info, const uint8_t* payload,
                                                        int length) {
  const char* name = info.rpc_service_name().c_str();
  for (const auto& handler : packet_handlers_) {
    if (word_equal(handler->service_name(), name)) {
      handler->handle_packet(this, info, payload, length);
      return;
    }
  }
  krel_rpc_notify_text(krel_notice_pwarn, krel_subsystem_rpc_interface,
                       std::string("Warning in krel_rpc_channel_interface::handle_received_packet(), unknown packet "
                                   "service name '") +
                           info.rpc_service_name() + "'.");
}

// An unknown service gets a code-50 failure response, so the requester's transaction completes at
// once instead of waiting out its timeout.
void krel_rpc_channel_interface::handle_received_transaction(const krel_frameinfo& info, const uint8_t* payload,
                                                             int length) {
  const char* name = info.rpc_service_name().c_str();
  for (const auto& handler : transaction_handlers_) {
    if (word_equal(handler->service_name(), name)) {
      handler->handle_request(this, info, payload, length);
      return;
    }
  }
  krel_rpc_notify_text(krel_notice_pwarn, krel_subsystem_rpc_interface,
                       std::string("Warning in krel_rpc_channel_interface::handle_received_transaction(), unknown "
                                   "transaction service name '") +
                           info.rpc_service_name() + "'.");
  send_transaction_failure_response(info, 50, "Unknown transaction service name");
}

// The transaction is moved out and erased before handle_response runs, so anything the callback
// does to pending_ cannot disturb this search. A response that arrives after a timeout finds no
// entry and only raises a notice.
void krel_rpc_channel_interface::handle_transaction_response(const krel_frameinfo& info, const uint8_t* payload,
                                                             int length) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if ((*it)->transaction_id_ == info.transaction_id()) {
      std::unique_ptr<krel_rpc_channel_transaction_private_base> transaction = std::move(*it);
      pending_.erase(it);
      transaction->handle_response(info, payload, length);
      return;
    }
  }
  krel_rpc_notify(krel_notice_pwarn, krel_subsystem_rpc_interface,
                  "Error in krel_rpc_channel_interface::handle_transaction_response(), pending transaction id %d not "
                  "found, possibly timed out.",
                  static_cast<int>(info.transaction_id()));
}

// An oversize response becomes a failure with code 2, and a failed serialisation becomes a failure
// with code 1. The response frame carries only the request's transaction id and no service name.
void krel_rpc_channel_interface::send_transaction_response(const krel_frameinfo& request,
                                                           const google::protobuf::MessageLite& response) {
  size_t size = response.ByteSizeLong();
  if (size > static_cast<size_t>(max_message_size)) {
    char text[200];
    snprintf(text, sizeof text,
             "Error in krel_rpc_channel_interface::send_transaction_response(), proto frame size %d is too large.",
             static_cast<int>(size));
    krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_interface, text);
    send_transaction_failure_response(request, 2, text);
    return;
  }
  std::unique_ptr<uint8_t[]> payload;
  if (size) {
    payload.reset(new (std::nothrow) uint8_t[size]);
    if (!payload || !response.SerializeToArray(payload.get(), static_cast<int>(size))) {
      const char* text = "Error in krel_rpc_channel_interface::send_transaction_response(), proto serialize failed?";
      krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_interface, text);
      send_transaction_failure_response(request, 1, text);
      return;
    }
  }
  auto info = std::make_unique<krel_frameinfo>();
  info->set_proto_name(response.GetTypeName());
  info->set_message_type(msg_response);
  info->set_transaction_id(request.transaction_id());
  queue_frame(std::move(info), std::move(payload), static_cast<int>(size));
}

// Code 0 would read as success, so it is replaced by 1, and a default text is added when none was
// given.
void krel_rpc_channel_interface::send_transaction_failure_response(const krel_frameinfo& request, int code,
                                                                   const char* text) {
  if (code == 0) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_interface,
                    "Error in krel_rpc_channel_interface::send_transaction_failure_response(), no failure code set.");
    code = 1;
    if (!text || !*text) text = "(caller did not specify an error code)";
  }
  auto info = std::make_unique<krel_frameinfo>();
  info->set_message_type(msg_failure);
  info->set_transaction_id(request.transaction_id());
  info->set_error_code(code);
  if (text) info->set_failure_message(text);
  queue_frame(std::move(info), nullptr, 0);
}

// Each call takes 1000 ms off every transaction whose timeout is not negative. For example, a
// timeout of 2500 goes to 1500, then 500, then -500, and expires on the third tick. A negative
// timeout never expires. Expired transactions are collected first and completed after the loop, so
// their callbacks cannot disturb the iteration.
void krel_rpc_channel_interface::tick() {
  std::vector<std::unique_ptr<krel_rpc_channel_transaction_private_base>> expired;
  for (auto it = pending_.begin(); it != pending_.end();) {
    auto& t = **it;
    if (t.timeout_ms_ >= 0) {
      t.remaining_ms_ -= 1000;
      if (t.remaining_ms_ <= 0) {
        expired.push_back(std::move(*it));
        it = pending_.erase(it);
        continue;
      }
    }
    ++it;
  }
  for (auto& t : expired) {
    t->timed_out(this);
    t.reset();
  }
  // The countdown starts at 30, so the first ping goes out on the 30th tick. After that it is
  // reset from a random r; for example, r = 10 gives 99 * 30 / 100 = 29 ticks. The clamp keeps it
  // at least 1.
  if (--keepalive_countdown_ > 0) return;
  int r = random_range(21);
  keepalive_countdown_ = (89 + r) * 30 / 100;
  if (keepalive_countdown_ < 1) keepalive_countdown_ = 1;
  send_keepalive_ping();
}

// disabled_ is set first, so any transaction a timed_out callback tries to send is refused instead
// of refilling pending_ and keeping the loop going.
void krel_rpc_channel_interface::shutdown() {
  disabled_ = true;
  while (!pending_.empty()) {
    std::unique_ptr<krel_rpc_channel_transaction_private_base> t = std::move(pending_.front());
    pending_.pop_front();
    t->timed_out(this);
  }
}
