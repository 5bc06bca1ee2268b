// Packet handlers, transaction handlers and outstanding transactions of the channel interface:
// untyped bases the interface dispatches to, and typed templates that parse the payload as the
// expected message before calling the concrete receiver.
#pragma once

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <string>

#include "core/string_buffer.h"
#include "krel_rpc/frame.h"

class krel_rpc_channel_interface;

// Checks the frame's type name against expected (as a word) and parses the payload into message.
// class_name names the caller in the notices. Returns 1 or 0.
int krel_rpc_try_extract_proto(const char* class_name, const std::string& expected, const krel_frameinfo& info,
                               const uint8_t* payload, int length, google::protobuf::MessageLite& message);

// The service a handler serves (null for none) and the message type its payloads must carry.
class krel_rpc_service_binding {
 public:
  // has_name_ keeps a null service name apart from an empty one, so service_name() returns null
  // only when null was given.
  krel_rpc_service_binding(const char* service_name, std::string expected_type)
      : service_name_(service_name ? service_name : ""), has_name_(service_name != nullptr),
        expected_type_(std::move(expected_type)) {}
  virtual ~krel_rpc_service_binding() = default;

  const char* service_name() const { return has_name_ ? service_name_.c_str() : nullptr; }
  const std::string& expected_type() const { return expected_type_; }

 private:
  std::string service_name_;
  bool has_name_;
  std::string expected_type_;
};

// Takes a frame's info and its raw payload bytes; derived classes decide how to parse them.
class krel_rpc_channel_packet_handler_base : public krel_rpc_service_binding {
 public:
  using krel_rpc_service_binding::krel_rpc_service_binding;
  virtual void handle_packet(krel_rpc_channel_interface* iface, const krel_frameinfo& info, const uint8_t* payload,
                             int length) = 0;
};

template <class Message>
class krel_rpc_channel_packet_handler : public krel_rpc_channel_packet_handler_base {
 public:
  explicit krel_rpc_channel_packet_handler(const char* service_name)
      : krel_rpc_channel_packet_handler_base(service_name, Message().GetTypeName()) {}

  void handle_packet(krel_rpc_channel_interface* iface, const krel_frameinfo& info, const uint8_t* payload,
                     int length) override {
    // message_ is reused for every packet. Clearing it first keeps the previous packet's fields
    // out of this one. A receiver that keeps a reference past do_packet_handler sees it cleared
    // and refilled by the next packet.
    message_.Clear();
    // A payload of another type, or one that fails to parse, is dropped without calling the
    // receiver.
    if (!krel_rpc_try_extract_proto("krel_rpc_channel_packet_handler", expected_type(), info, payload, length,
                                    message_))
      return;
    do_packet_handler(iface, info, message_);
  }
  virtual void do_packet_handler(krel_rpc_channel_interface* iface, const krel_frameinfo& info, Message& message) = 0;

 protected:
  Message message_;
};

class krel_rpc_channel_transaction_handler_base : public krel_rpc_service_binding {
 public:
  using krel_rpc_service_binding::krel_rpc_service_binding;
  virtual void handle_request(krel_rpc_channel_interface* iface, const krel_frameinfo& info, const uint8_t* payload,
                              int length) = 0;
};

// Sends the response, or a failure when serve set a non-zero code. Defined in the interface.
void krel_rpc_answer_request(krel_rpc_channel_interface* iface, const krel_frameinfo& request, int error_code,
                             const char* error_text, const google::protobuf::MessageLite& response);

template <class Request, class Response>
class krel_rpc_channel_transaction_handler : public krel_rpc_channel_transaction_handler_base {
 public:
  explicit krel_rpc_channel_transaction_handler(const char* service_name)
      : krel_rpc_channel_transaction_handler_base(service_name, Request().GetTypeName()) {}

  void handle_request(krel_rpc_channel_interface* iface, const krel_frameinfo& info, const uint8_t* payload,
                      int length) override {
    // Request and response are fresh on each call, unlike the packet handler's reused message.
    Request request;
    // A request that does not extract gets no answer: the requester times out.
    if (!krel_rpc_try_extract_proto("krel_rpc_channel_transaction_handler", expected_type(), info, payload, length,
                                    request))
      return;
    Response response;
    // error_code starts at 0, so a serve that leaves it alone answers with its response.
    int error_code = 0;
    krel_string_buffer error_text;
    serve(iface, info, request, response, error_code, error_text);
    krel_rpc_answer_request(iface, info, error_code, error_text.text(), response);
  }
  virtual void serve(krel_rpc_channel_interface* iface, const krel_frameinfo& info, const Request& request,
                     Response& response, int& error_code, krel_string_buffer& error_text) = 0;
};

// One outstanding transaction, owned by the interface from sending until it completes.
class krel_rpc_channel_transaction_private_base {
 public:
  static constexpr int default_timeout_ms = 15000;

  krel_rpc_channel_transaction_private_base(const char* service_name, int timeout_ms);
  virtual ~krel_rpc_channel_transaction_private_base() = default;
  virtual void handle_response(const krel_frameinfo& info, const uint8_t* payload, int length) = 0;
  virtual void timed_out(krel_rpc_channel_interface* iface) = 0;
  virtual const google::protobuf::MessageLite& request_message() const = 0;

  const char* service_name() const { return has_name_ ? service_name_.c_str() : nullptr; }
  int result_code() const { return result_code_; }
  const std::string& result_text() const { return result_text_; }
  uint32_t transaction_id() const { return transaction_id_; }
  int timeout_ms() const { return timeout_ms_; }
  int remaining_ms() const { return remaining_ms_; }

 protected:
  void set_result(int code, std::string text) {
    result_code_ = code;
    result_text_ = std::move(text);
  }

 private:
  // As a friend, the interface is the only code outside this class that can set transaction_id_
  // and remaining_ms_; neither has a setter.
  friend class krel_rpc_channel_interface;
  int result_code_ = 0;
  std::string result_text_;
  std::string service_name_;
  bool has_name_;
  uint32_t transaction_id_ = 0;
  int timeout_ms_;
  int remaining_ms_;
};

template <class Request, class Response>
class krel_rpc_channel_transaction_base : public krel_rpc_channel_transaction_private_base {
 public:
  explicit krel_rpc_channel_transaction_base(const char* service_name, int timeout_ms = default_timeout_ms)
      : krel_rpc_channel_transaction_private_base(service_name, timeout_ms) {}

  void handle_response(const krel_frameinfo& info, const uint8_t* payload, int length) override {
    // A non-zero error code in the answering frame wins: its code and failure message become the
    // result, and the payload is not parsed.
    if (info.error_code() != 0) {
      set_result(info.error_code(), info.failure_message());
    } else if (!krel_rpc_try_extract_proto("krel_rpc_channel_transaction_base", response.GetTypeName(), info, payload,
                                           length, response)) {
      // Code 4 marks an answer that arrived but could not be read as Response; on success
      // result_code stays 0.
      set_result(4, "respose proto parse failed");
    }
    completed();
  }
  void timed_out(krel_rpc_channel_interface*) override {
    // Code 30 marks a timeout, and response is left untouched.
    set_result(30, "transaction timeout");
    completed();
  }
  // Lets the interface serialise the typed request without knowing its type.
  const google::protobuf::MessageLite& request_message() const override { return request; }
  // Called exactly once: on the answer, the timeout or the interface's shutdown.
  virtual void completed() = 0;

  Request request;
  Response response;
};

template <class Request, class Response, class Arg>
class krel_rpc_channel_transaction_cb_1arg : public krel_rpc_channel_transaction_base<Request, Response> {
 public:
  using completion = void (*)(krel_rpc_channel_transaction_cb_1arg* transaction, Arg* arg);

  krel_rpc_channel_transaction_cb_1arg(const char* service_name, Arg* arg, completion function,
                                       int timeout_ms = krel_rpc_channel_transaction_private_base::default_timeout_ms)
      : krel_rpc_channel_transaction_base<Request, Response>(service_name, timeout_ms), arg_(arg),
        function_(function) {}

  // With a null function, completion does nothing. arg is handed back as given.
  void completed() override {
    if (function_) function_(this, arg_);
  }

 private:
  // Not owned: it has to outlive the transaction's completion.
  Arg* arg_;
  completion function_;
};
