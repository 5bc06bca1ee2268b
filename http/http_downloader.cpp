/*
 * Runs one HTTP GET through a krel_http_data_processor_oline, with this object as its sink, and
 * delivers the body to a file or to a data callback. set_connection must come first: it resolves
 * the address, and download() refuses to connect without one. download() connects and drains the
 * processor's request bytes into the socket. It then feeds received bytes back to the processor.
 * The processor calls back here: callback_message_received checks status and size and opens the
 * file, callback_content_data_received writes each piece, callback_message_complete closes the
 * file, and callback_connection_done closes the socket, which ends the receive loop. The byte
 * counters, deadline and created_output_file_ are shared between the loop and these callbacks.
 */
#include "http/http_downloader.h"

#include <cinttypes>
#include <cstdio>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "net/name_cache.h"

namespace {

constexpr int subsystem = krel_subsystem_http_download;

}  // namespace

// Closes any open output file without deleting it, then closes the socket unless it is already
// unconnected.
krel_http_downloader::~krel_http_downloader() {
  close_output_file();
  if (socket_.state() != krel_tcp_socket::state_unconnected) socket_.close();
}

// have_address_ is cleared before any check, so a failed call leaves download() refusing to
// connect instead of using an address from an earlier call.
int krel_http_downloader::set_connection(const char* host_name, int port, SSL_CTX* tls_context) {
  port_ = port;
  tls_context_ = tls_context;
  have_address_ = false;
  if (!host_name) {
    library_code_notify("Error in krel_http_downloader::set_connection(), NULL host name.", krel_notice_sanity, subsystem);
    return 0;
  }
  // The name is stored before resolution is tried; download() later passes it as the TLS server
  // name, not the host argument it receives.
  host_name_.reset();
  host_name_.append(host_name);
  if (!resolve_host(host_name, &address_)) {
    krel_string_buffer text("Error in krel_http_downloader::set_connection(), unable to resolve host '");
    text.append(host_name).append("'.");
    library_code_notify(text.text(), krel_notice_pwarn, subsystem);
    return 0;
  }
  have_address_ = true;
  return 1;
}

// Refused when a data callback is set, because the callback form would take precedence and the
// file would never be written. The destination is cleared afterwards so a later callback-form call
// cannot write into this file.
int krel_http_downloader::download(const char* host, const char* path, const char* destination_file) {
  if (!host) {
    library_code_notify("Error in krel_http_downloader::download(), NULL host.", krel_notice_sanity, subsystem);
    return 0;
  }
  if (!path) {
    library_code_notify("Error in krel_http_downloader::download(), NULL path.", krel_notice_sanity, subsystem);
    return 0;
  }
  if (!destination_file) {
    library_code_notify("Error in krel_http_downloader::download(), NULL destination file name.", krel_notice_sanity, subsystem);
    return 0;
  }
  if (data_callback_) {
    library_code_notify(
        "Error in krel_http_downloader::download(), attempt to do file based download after setting data callback.", krel_notice_sanity, subsystem);
    return 0;
  }
  destination_file_.reset();
  destination_file_.append(destination_file);
  int result = download(host, path);
  destination_file_.reset();
  return result;
}

// Example: a limit ending at 100000 ms with now at 98000 ms leaves 2000, below a cap of 5000, so
// the result is 2000. Past the deadline the result is 0, and without a limit it is the cap.
int krel_http_downloader::wait_limit(int cap) const {
  if (time_limit_ms_ < 0) return cap;
  int64_t left = deadline_ms_ - now_ms();
  if (left < 0) left = 0;
  return left < cap ? static_cast<int>(left) : cap;
}

// Nulling the pointer lets message completion, the end of download() and the destructor all call
// this, while the file is closed only once.
void krel_http_downloader::close_output_file() {
  if (output_file_) krel_fclose(output_file_);
  output_file_ = nullptr;
}

// Deletes only a file this transfer opened. A file already at the destination survives an answer
// that was refused before the open.
void krel_http_downloader::remove_output_file() {
  close_output_file();
  if (created_output_file_ && !destination_file_.empty()) krel_remove(destination_file_.text());
  created_output_file_ = false;
}

int krel_http_downloader::download(const char* host, const char* path) {
  if (destination_file_.empty() && !data_callback_) {
    library_code_notify(
        "Error in krel_http_downloader::download(), NULL destination file name and NULL download data callback.", krel_notice_sanity, subsystem);
    return 0;
  }
  // Counters and flags are reset for every call, so read_failed never compares against a previous
  // transfer's lengths. With no time limit the deadline is never read.
  deadline_ms_ = now_ms() + (time_limit_ms_ < 0 ? 0 : time_limit_ms_);
  bytes_expected_ = -1;
  bytes_received_ = 0;
  last_status_ = 0;
  response_started_ = false;
  created_output_file_ = false;

  // The socket is reused across calls, so TLS is switched on or off to match the most recent
  // set_connection.
  if (tls_context_) {
    if (!socket_.ssl_enabled()) socket_.enable_ssl(tls_context_);
    socket_.set_tls_host_name(host_name_.text());
  } else if (socket_.ssl_enabled()) {
    socket_.disable_ssl();
  }
  // Without a resolved address the connect is not even tried. The connect wait is bounded like
  // every other socket wait.
  if (!have_address_ || socket_.start_nonblocking_connect(address_, port_, wait_limit(io_limit_ms)) != 1) {
    if (socket_.state() != krel_tcp_socket::state_unconnected) socket_.close();
    library_code_notify("Error in krel_http_downloader::download(), connect failed.", krel_notice_pwarn, subsystem);
    return 0;
  }

  bool ok = false;
  {
    // set_close_requested makes the request carry "Connection: close". When the answer completes,
    // the processor then reports connection_done, whose socket close is how receive_response
    // learns the transfer ended.
    krel_http_data_processor_oline processor(this);
    processor.set_close_requested(true);
    if (!processor.start_http_GET(host, path)) {
      library_code_notify("Error in krel_http_downloader::download(), unable to start HTTP GET?", krel_notice_softfail, subsystem);
    } else if (send_request(processor)) {
      ok = receive_response(processor);
    }
  }
  // The socket is closed on every path, success or failure.
  if (socket_.state() != krel_tcp_socket::state_unconnected) socket_.close();
  // A body that ran to the connection's end reports no completion of its own; the file must be
  // closed before the caller moves it.
  close_output_file();
  return ok ? 1 : 0;
}

// get_tx_data returns 0 once the request is fully queued, which counts as success, and -1 if the
// processor failed. The inner loop resends the rest after partial writes.
bool krel_http_downloader::send_request(krel_http_data_processor_oline& processor) {
  unsigned char buffer[piece_bytes];
  while (socket_.state() == krel_tcp_socket::state_connected) {
    int count = processor.get_tx_data(buffer, sizeof buffer);
    if (count <= 0) return count == 0;
    for (int offset = 0; offset < count;) {
      int written = socket_.nonblocking_write(buffer + offset, count - offset, wait_limit(io_limit_ms));
      if (written <= 0) {
        library_code_notify("Error in krel_http_downloader::download(), blocking write failed.", krel_notice_softfail, subsystem);
        return false;
      }
      offset += written;
    }
  }
  return true;
}

// read_failed keeps a file whose received count equals the announced length. For example,
// Content-Length 1000 with 1000 received keeps the file and clears created_output_file_ so nothing
// later deletes it, while 600 of 1000 deletes it. It returns false either way.
bool krel_http_downloader::receive_response(krel_http_data_processor_oline& processor) {
  unsigned char buffer[piece_bytes];
  int64_t last_data_ms = now_ms();
  auto read_failed = [&]() {
    bool counts_agree = bytes_expected_ >= 0 && bytes_received_ == bytes_expected_;
    if (data_callback_) {
      library_code_notify(counts_agree ? "Error in krel_http_downloader::download(), blocking read failed but all data received."
                                       : "Error in krel_http_downloader::download(), blocking read failed, not all bytes read.", krel_notice_softfail, subsystem);
    } else if (counts_agree) {
      library_code_notify("Error in krel_http_downloader::download(), blocking read failed but file seems ok.  Keeping file.", krel_notice_softfail, subsystem);
      created_output_file_ = false;
    } else {
      library_code_notify(
          "Error in krel_http_downloader::download(), blocking read failed, unknown file state.  Deleting file.", krel_notice_softfail, subsystem);
      remove_output_file();
    }
    return false;
  };
  // Any protocol, size or deadline failure deletes the file outright.
  auto give_up = [&](const char* text) {
    library_code_notify(text, krel_notice_softfail, subsystem);
    remove_output_file();
    return false;
  };
  while (true) {
    if (socket_.state() != krel_tcp_socket::state_connected) {
      // Closed by the processor when the answer was complete.
      return processor.finished() ? true : read_failed();
    }
    if (time_limit_ms_ >= 0 && now_ms() >= deadline_ms_) {
      return give_up("Error in krel_http_downloader::download(), transfer took too long, giving up.");
    }
    // A result of 0 from receive_data means the processor has finished the message, and the
    // transfer counts as successful.
    int count = socket_.nonblocking_read(buffer, sizeof buffer, wait_limit(io_limit_ms));
    if (count > 0) {
      last_data_ms = now_ms();
      int result = processor.receive_data(buffer, count);
      if (result < 0) return give_up("Error in krel_http_downloader::download(), http data fetch failed.");
      if (result == 0) return true;
      continue;
    }
    // A zero count means nothing arrived within the wait. Only io_limit_ms of silence in total,
    // counted from the last data, gives up.
    if (count == 0) {
      if (now_ms() - last_data_ms >= io_limit_ms) return read_failed();
      continue;
    }
    // The connection is over. A clean end completes a body that runs to the connection's end and
    // nothing else: an answer cut short is a failure, whatever the socket says.
    if (socket_.read_error() == 0 && processor.receive_end_of_stream() && response_started_) return true;
    return read_failed();
  }
}

// Closing the socket is the signal that ends both the send and receive loops.
void krel_http_downloader::callback_connection_done(krel_http_data_processor_oline&) {
  if (socket_.state() != krel_tcp_socket::state_unconnected) socket_.close();
}

// Counters are reset for each message the processor reports, so bytes_expected_ is the length of
// the current answer.
int krel_http_downloader::callback_message_received(krel_http_data_processor_oline& processor) {
  bytes_received_ = 0;
  bytes_expected_ = processor.content_length();
  last_status_ = processor.status_code();
  response_started_ = true;
  bool accepted = processor.status_code() == 200;
  if (data_callback_) {
    if (!accepted) {
      library_code_notify("Warning in krel_http_downloader::callback_message_received(), download failed in callback mode.", krel_notice_softfail, subsystem);
      return 0;
    }
  } else if (!destination_file_.empty()) {
    if (!accepted) {
      krel_string_buffer text("Warning in krel_http_downloader::callback_message_received(), download failed for file '");
      text.append(destination_file_.text()).append("'.  Aborting download.");
      library_code_notify(text.text(), krel_notice_softfail, subsystem);
      return 0;
    }
  } else {
    library_code_notify(
        "Error in krel_http_downloader::callback_message_received(), NULL destination file name and NULL download data "
        "callback.", krel_notice_sanity, subsystem);
    return 0;
  }
  // A missing length (-1) passes here; callback_content_data_received enforces the bound again as
  // bytes arrive.
  if (max_body_bytes_ >= 0 && bytes_expected_ > max_body_bytes_) {
    krel_string_buffer text("Warning in krel_http_downloader::callback_message_received(), server announced ");
    text.appendf("%" PRId64 " bytes where at most %" PRId64 " were expected.  Aborting download.", bytes_expected_,
                 max_body_bytes_);
    library_code_notify(text.text(), krel_notice_softfail, subsystem);
    return 0;
  }
  // The file is opened with "wb", truncating it, only after the status and size checks pass, so a
  // refused answer leaves an existing file untouched.
  if (!data_callback_) {
    close_output_file();
    output_file_ = krel_fopen(destination_file_.text(), "wb");
    if (!output_file_) {
      krel_string_buffer text("Warning in krel_http_downloader::callback_message_received(), unable to open output file '");
      text.append(destination_file_.text()).append("'.  Aborting download.");
      library_code_notify(text.text(), krel_notice_softfail, subsystem);
      return 0;
    }
    created_output_file_ = true;
  }
  return 1;
}

// Closing at completion makes the file complete on disk before download() returns.
int krel_http_downloader::callback_message_complete(krel_http_data_processor_oline&) {
  close_output_file();
  return 1;
}

// A zero return makes the processor fail, receive_data returns -1, and receive_response deletes
// the file. Example: with a bound of 1000, 900 received and a 200-byte piece, 1100 exceeds 1000
// and the download aborts.
int krel_http_downloader::callback_content_data_received(krel_http_data_processor_oline&, const unsigned char* data,
                                                         int length) {
  if (length <= 0) return 0;
  if (max_body_bytes_ >= 0 && bytes_received_ + length > max_body_bytes_) {
    krel_string_buffer text("Warning in krel_http_downloader::callback_content_data_received(), more than the ");
    text.appendf("%" PRId64 " bytes expected arrived.  Bailing.", max_body_bytes_);
    library_code_notify(text.text(), krel_notice_softfail, subsystem);
    return 0;
  }
  // Progress is reported once as 0 before the first piece, then after every piece.
  if (bytes_received_ == 0 && progress_callback_) progress_callback_(user_data_, 0, bytes_expected_);
  if (data_callback_) {
    if (!data_callback_(user_data_, data, length)) return 0;
  } else if (output_file_) {
    if (std::fwrite(data, 1, static_cast<size_t>(length), output_file_) != static_cast<size_t>(length)) {
      library_code_notify(
          "Warning in krel_http_downloader::callback_content_data_received(), unable to write all data to disk.  Bailing.", krel_notice_softfail, subsystem);
      return 0;
    }
  } else {
    library_code_notify(
        "Warning in krel_http_downloader::callback_content_data_received(), attempt to download data via callback, only "
        "no callback set.", krel_notice_softfail, subsystem);
    return 0;
  }
  bytes_received_ += length;
  if (progress_callback_) progress_callback_(user_data_, bytes_received_, bytes_expected_);
  return 1;
}

// The GET carries no body, so the processor never needs body bytes to send.
int krel_http_downloader::callback_content_body_get_tx_data(krel_http_data_processor_oline&, unsigned char*, int) {
  library_code_notify("Error in krel_http_downloader::callback_content_body_get_tx_data(), this callback should never be invoked.", krel_notice_sanity, subsystem);
  return -1;
}
