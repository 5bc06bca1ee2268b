// krel_http_downloader: one blocking HTTP GET of one path, its body into a file or piece by piece
// to a data callback. Meant for a worker thread: every wait is bounded (5 seconds per socket
// operation, plus an optional limit on the whole transfer), and only a "200" answer is accepted.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <cstdio>

#include "core/string_buffer.h"
#include "http/http_processor.h"
#include "net/tcp_socket.h"

class krel_http_downloader : private krel_http_processor_sink {
 public:
  static constexpr int io_limit_ms = 5000;
  static constexpr int piece_bytes = 8192;

  // A piece of body; a zero result aborts the download.
  using data_callback = int (*)(void* user_data, const unsigned char* data, int length);
  // Bytes received so far and bytes expected (-1 when the server gave no length).
  using progress_callback = void (*)(void* user_data, int64_t received, int64_t expected);

  krel_http_downloader() = default;
  ~krel_http_downloader() override;
  krel_http_downloader(const krel_http_downloader&) = delete;
  krel_http_downloader& operator=(const krel_http_downloader&) = delete;

  // Records port and TLS choice and resolves the host (blocking). 1 on success, 0 on failure.
  // tls_context: the client context to speak TLS with (its owner's, which outlives the
  // downloader); null for plain HTTP.
  int set_connection(const char* host_name, int port, SSL_CTX* tls_context);
  // File form: the body goes to destination_file, created only for a "200" answer. 1 on success.
  int download(const char* host, const char* path, const char* destination_file);
  // The transfer itself; callback form when a data callback is set. 1 on success.
  int download(const char* host, const char* path);

  void set_data_callback(data_callback callback) { data_callback_ = callback; }
  void set_progress_callback(progress_callback callback) { progress_callback_ = callback; }
  void set_user_data(void* user_data) { user_data_ = user_data; }
  // The server decides how much it sends; the caller bounds it. A body longer than max_body_bytes
  // (-1: no bound) fails the transfer, and the whole transfer may take at most time_limit_ms
  // (-1: no limit), so a server trickling a byte every few seconds cannot hold the thread.
  void set_max_body_bytes(int64_t limit) { max_body_bytes_ = limit; }
  void set_time_limit_ms(int64_t limit) { time_limit_ms_ = limit; }

  int64_t bytes_expected() const { return bytes_expected_; }
  int64_t bytes_received() const { return bytes_received_; }
  int last_status() const { return last_status_; }

 private:
  void callback_connection_done(krel_http_data_processor_oline& processor) override;
  int callback_message_received(krel_http_data_processor_oline& processor) override;
  int callback_message_complete(krel_http_data_processor_oline& processor) override;
  int callback_content_data_received(krel_http_data_processor_oline& processor, const unsigned char* data,
                                     int length) override;
  int callback_content_body_get_tx_data(krel_http_data_processor_oline& processor, unsigned char* buffer,
                                        int capacity) override;

  // Milliseconds left of the transfer limit, cut to at most cap; cap when there is no limit.
  int wait_limit(int cap) const;
  bool send_request(krel_http_data_processor_oline& processor);
  bool receive_response(krel_http_data_processor_oline& processor);
  void close_output_file();
  void remove_output_file();

  SSL_CTX* tls_context_ = nullptr;
  int port_ = 80;
  bool have_address_ = false;
  sockaddr_in address_{};
  krel_string_buffer host_name_;
  krel_string_buffer destination_file_;
  FILE* output_file_ = nullptr;
  bool created_output_file_ = false;
  data_callback data_callback_ = nullptr;
  progress_callback progress_callback_ = nullptr;
  void* user_data_ = nullptr;
  int64_t bytes_expected_ = -1;
  int64_t bytes_received_ = 0;
  int64_t max_body_bytes_ = -1;
  int64_t time_limit_ms_ = -1;
  int64_t deadline_ms_ = 0;
  int last_status_ = 0;
  bool response_started_ = false;
  krel_tcp_socket socket_;
};
