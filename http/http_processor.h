// krel_http_data_processor_oline: HTTP/1.x messages to bytes and back, with no socket of its own.
// The caller feeds received bytes in and drains the bytes to send; what was parsed comes out
// through the sink. The client only ever sends one GET and parses its response.
#pragma once

#include <cstdint>

#include "core/string_buffer.h"
#include "net/data_queue.h"

class krel_http_data_processor_oline;

// What the processor reports. The sink is the caller's user data; a zero result from any of the
// last four aborts the exchange.
class krel_http_processor_sink {
 public:
  virtual ~krel_http_processor_sink() = default;
  // A message that ends the connection has been completed.
  virtual void callback_connection_done(krel_http_data_processor_oline& processor) = 0;
  // The headers of a received message are complete (for 1xx responses too).
  virtual int callback_message_received(krel_http_data_processor_oline& processor) = 0;
  // The whole received message, body included, is complete.
  virtual int callback_message_complete(krel_http_data_processor_oline& processor) = 0;
  // A piece of received body, pointing into the caller's input.
  virtual int callback_content_data_received(krel_http_data_processor_oline& processor, const unsigned char* data,
                                             int length) = 0;
  // Outgoing body bytes; requests with bodies only, which the client never sends.
  virtual int callback_content_body_get_tx_data(krel_http_data_processor_oline& processor, unsigned char* buffer,
                                                int capacity) = 0;
};

enum krel_http_content_type : int {
  krel_http_content_none = 0,
  krel_http_content_text_plain = 1,
  krel_http_content_text_html = 2,
  krel_http_content_form_urlencoded = 10,
  krel_http_content_xml = 11,
  krel_http_content_rss_xml = 12,
  krel_http_content_json = 13,
  krel_http_content_octet_stream = 14,
  krel_http_content_other = 99,
};

class krel_http_data_processor_oline {
 public:
  static constexpr int max_reason_chars = 255;
  static constexpr int max_transfer_coding_chars = 255;
  static constexpr int max_host_chars = 255;
  // A server that sends header lines without end would otherwise keep the exchange going forever.
  static constexpr int max_header_lines = 200;

  explicit krel_http_data_processor_oline(krel_http_processor_sink* sink);
  krel_http_data_processor_oline(const krel_http_data_processor_oline&) = delete;
  krel_http_data_processor_oline& operator=(const krel_http_data_processor_oline&) = delete;

  void set_force_http10(bool on) { force_http10_ = on; }
  void set_expect_continue(bool on) { expect_continue_ = on; }
  void set_credentials(const char* user, const char* password);
  void set_close_requested(bool on) { close_requested_ = on; }

  // Queues a GET request; false when a previous exchange is not complete or the processor failed.
  bool start_http_GET(const char* host, const char* path);
  // Copies up to capacity pending output bytes; 0 when nothing is pending, -1 after a failure.
  int get_tx_data(void* buffer, int capacity);
  // 1 when all bytes were consumed, 0 when the processor is finished with the connection, -1 on
  // error.
  int receive_data(const void* bytes, int length);
  // The peer ended the connection. A body delimited by the connection's end completes here; 1 when
  // nothing was left half received, 0 when the message in progress was cut short.
  int receive_end_of_stream();

  // Internal steps, public because their notices carry their names and tests call them directly.
  bool header_line_parse(const char* line);
  static int try_extract_http_version_number(const char* text);

  int status_code() const { return status_code_; }
  const char* reason() const { return reason_.text(); }
  int http_version() const { return http_version_; }
  int content_type() const { return content_type_; }
  int64_t content_length() const { return content_length_; }
  bool chunked() const { return chunked_; }
  bool failed() const { return failed_; }
  bool finished() const { return finished_; }

 private:
  enum class chunk_state { none = 0, size_line = 1, data = 2, data_end = 3 };

  void reset_message_state();
  bool parse_first_line(const char* line);
  bool parse_header(const char* line);
  bool end_of_headers();
  bool complete_message();
  bool dispatch_line();
  bool parse_chunk_size_line(const char* line);
  // Body bytes from data; returns how many were taken, or -1 on failure.
  int take_body_bytes(const unsigned char* data, int length);
  bool fail();

  krel_http_processor_sink* sink_;
  bool force_http10_ = false;
  bool expect_continue_ = false;
  krel_string_buffer user_;
  krel_string_buffer password_;
  bool close_requested_ = false;
  bool close_after_message_ = false;
  bool receiving_responses_ = false;
  bool awaiting_response_ = false;
  bool finished_ = false;
  bool done_reported_ = true;
  const char* method_ = "GET";

  krel_string_buffer line_;
  char previous_ = 0;  // pending CR or LF of the line splitter
  int line_count_ = 0;
  bool in_headers_ = false;
  bool in_body_ = false;
  bool chunked_ = false;
  chunk_state chunk_state_ = chunk_state::none;
  int64_t chunk_remaining_ = 0;

  int http_version_ = 20;
  int status_code_ = 0;
  krel_string_buffer reason_;
  int content_type_ = krel_http_content_none;
  int64_t content_length_ = -1;
  int64_t body_bytes_received_ = 0;
  krel_string_buffer transfer_coding_;
  // The first Host header; a second one that differs is an error.
  krel_string_buffer host_;

  krel_data_queue output_;
  bool failed_ = false;
};
