// Request building, line splitting and body framing (length, chunked, connection end).
#include "http/http_processor.h"

#include <cstring>
#include <strings.h>

#include "core/encoding.h"
#include "core/log.h"

namespace {

constexpr int subsystem = krel_subsystem_http;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Matches any blank-separated word, case-insensitively, not just the first.
bool has_word(const char* text, const char* word) {
  size_t length = std::strlen(word);
  while (*text) {
    while (*text && is_blank(*text)) ++text;
    const char* start = text;
    while (*text && !is_blank(*text)) ++text;
    if (static_cast<size_t>(text - start) == length && strncasecmp(start, word, length) == 0) return true;
  }
  return false;
}

}  // namespace

krel_http_data_processor_oline::krel_http_data_processor_oline(krel_http_processor_sink* sink) : sink_(sink) {}

void krel_http_data_processor_oline::set_credentials(const char* user, const char* password) {
  user_.reset();
  password_.reset();
  if (user) user_.append(user);
  if (password) password_.append(password);
}

bool krel_http_data_processor_oline::fail() {
  failed_ = true;
  return false;
}

// A failed processor or an unanswered request refuses a new GET.
bool krel_http_data_processor_oline::start_http_GET(const char* host, const char* path) {
  if (failed_) return false;
  if (awaiting_response_) {
    library_code_notify(
        "Error in krel_http_data_processor_oline, attempt to 'start_http_GET' without completing previous message.", krel_notice_softfail, subsystem);
    return false;
  }
  if (!host) host = "";
  if (!path || !*path) path = "/";
  static const char hex[] = "0123456789abcdef";
  krel_string_buffer request("GET ");
  // Bytes outside printable ASCII 33..126 are percent-encoded, so a space becomes "%20" and byte
  // 0xE9 becomes "%e9". An empty or null path becomes "/".
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    if (*p >= 33 && *p <= 126) {
      request.append_char(static_cast<char>(*p));
    } else {
      request.append_char('%').append_char(hex[*p >> 4]).append_char(hex[*p & 15]);
    }
  }
  request.append(force_http10_ ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
  request.append("Host: ").append(host).append("\r\n");
  request.append("Content-Length: 0\r\n");
  if (!user_.empty() || !password_.empty()) {
    krel_string_buffer credentials(user_.text());
    credentials.append(":").append(password_.text());
    request.append("Authorization: Basic ");
    base64_encode(request, credentials.text(), static_cast<size_t>(credentials.length()));
    request.append("\r\n");
  }
  request.append("Accept-Encoding: identity\r\n");
  if (expect_continue_) request.append("Expect: 100-continue\r\n");
  // http_version_ here is the version parsed from the last response.
  if (close_requested_ || http_version_ < 11 || force_http10_) {
    request.append("Connection: close\r\n");
    close_after_message_ = true;
  }
  request.append("\r\n");
  // Refusing an overflowed request keeps a truncated request line or headers from being sent.
  if (request.overflowed()) {
    // A cut request would ask for another file than the one meant.
    library_code_notify("Error in krel_http_data_processor_oline::start_http_GET(), request too long.", krel_notice_softfail, subsystem);
    return false;
  }
  receiving_responses_ = true;
  awaiting_response_ = true;
  finished_ = false;
  done_reported_ = false;
  output_.write_bytes(request.text(), request.length());
  return true;
}

// Once the queued request is drained and the processor has finished, connection_done is reported
// exactly once.
int krel_http_data_processor_oline::get_tx_data(void* buffer, int capacity) {
  if (failed_) return -1;
  if (!buffer || capacity <= 0) return 0;
  int count = output_.read_block(buffer, capacity);
  if (count > 0) return count;
  if (finished_ && !done_reported_) {
    done_reported_ = true;
    if (sink_) sink_->callback_connection_done(*this);
  }
  return 0;
}

// line_count_ starts at 1 because parse_first_line, the only caller shown, has just counted the
// status line.
void krel_http_data_processor_oline::reset_message_state() {
  chunked_ = false;
  chunk_state_ = chunk_state::none;
  chunk_remaining_ = 0;
  http_version_ = 20;
  content_type_ = krel_http_content_none;
  content_length_ = -1;
  body_bytes_received_ = 0;
  status_code_ = 0;
  reason_.reset();
  transfer_coding_.reset();
  host_.reset();
  in_body_ = false;
  line_count_ = 1;
}

// callback_message_received runs before any body, so the sink can refuse the message. Example: 204
// completes at once, and so does HTTP/1.0 200 with Content-Length 0. HTTP/1.1 with chunked coding
// reads chunks, and a missing length (-1) reads until the connection ends.
bool krel_http_data_processor_oline::end_of_headers() {
  if (status_code_ <= 0) return fail();
  bool informational = status_code_ >= 100 && status_code_ < 200;
  bool body = !(informational || status_code_ == 204 || status_code_ == 304 || std::strcmp(method_, "HEAD") == 0);
  if (body) {
    bool by_length = content_length_ > 0 || content_length_ < 0;
    if (http_version_ <= 10) {
      body = by_length;
    } else {
      body = (transfer_coding_.length() > 0 && !has_word(transfer_coding_.text(), "identity")) || by_length;
    }
  }
  in_headers_ = false;
  line_count_ = 0;
  if (sink_ && !sink_->callback_message_received(*this)) return fail();
  if (!body) return complete_message();
  in_body_ = true;
  if (chunked_) chunk_state_ = chunk_state::size_line;
  return true;
}

// An informational answer leaves awaiting_response_ set for the real one. When close was asked
// for, done_reported_ is set so get_tx_data does not report connection_done a second time.
bool krel_http_data_processor_oline::complete_message() {
  in_body_ = false;
  in_headers_ = false;
  line_count_ = 0;
  chunk_state_ = chunk_state::none;
  bool informational = status_code_ >= 100 && status_code_ < 200;
  if (sink_ && !sink_->callback_message_complete(*this)) return fail();
  if (informational) return true;  // the real answer follows on the same connection
  awaiting_response_ = false;
  if (close_after_message_) {
    close_after_message_ = false;
    close_requested_ = false;
    finished_ = true;
    done_reported_ = true;
    if (sink_) sink_->callback_connection_done(*this);
  }
  return true;
}

// Example: "1a" gives 26. Reading stops at the first non-hex character, so "1a;name=x" also gives
// 26. Running out of headroom, or stopping at the 20-digit cap while hex digits remain, refuses
// the line.
bool krel_http_data_processor_oline::parse_chunk_size_line(const char* line) {
  // Leading zeros aside, more than 15 hex digits would overflow the counter; no real chunk is that
  // large, so such a line is as bad as an unreadable one.
  int64_t size = 0;
  int digits = 0;
  const char* p = line;
  for (; hex_value(*p) >= 0 && digits < 20; ++p, ++digits) {
    if (size > (INT64_MAX >> 4)) {
      digits = 0;
      break;
    }
    size = (size << 4) | hex_value(*p);
  }
  if (digits == 0 || hex_value(*p) >= 0) {
    krel_string_buffer text("Warning in krel_http_data_processor_oline::receive_data(), bad chunk size line: ");
    text.append(line);
    library_code_notify(text.text(), krel_notice_perr, subsystem);
    return fail();
  }
  // Once the zero chunk completes the message, the following empty line is ignored as a blank line
  // between messages.
  if (size == 0) return complete_message();
  chunk_remaining_ = size;
  chunk_state_ = chunk_state::data;
  return true;
}

// In a chunked body only size lines and the empty line after chunk data arrive here; raw body
// bytes are handled by take_body_bytes.
bool krel_http_data_processor_oline::dispatch_line() {
  const char* line = line_.text();
  bool ok = true;
  if (in_body_) {
    if (chunk_state_ == chunk_state::size_line) {
      ok = parse_chunk_size_line(line);
    } else if (chunk_state_ == chunk_state::data_end) {
      if (line_.length() != 0) {
        krel_string_buffer text("Warning in krel_http_data_processor_oline::receive_data(), chunk data not followed by a line end: ");
        text.append(line);
        library_code_notify(text.text(), krel_notice_perr, subsystem);
        ok = fail();
      } else {
        chunk_state_ = chunk_state::size_line;
      }
    }
  } else if (line_.length() == 0) {
    if (in_headers_) ok = end_of_headers();
    // Empty lines before a message are ignored.
  } else if (!header_line_parse(line)) {
    ok = fail();
  }
  line_.reset();
  return ok;
}

// Example: Content-Length 100 with 90 received and 50 offered takes 10 and completes the message;
// the remaining 40 go to line parsing. In chunked mode, 5 left in a chunk with 20 offered takes 5
// and then expects the chunk's line end.
int krel_http_data_processor_oline::take_body_bytes(const unsigned char* data, int length) {
  int64_t wanted = length;
  if (chunked_) {
    wanted = chunk_remaining_ < wanted ? chunk_remaining_ : wanted;
  } else if (content_length_ >= 0) {
    int64_t missing = content_length_ - body_bytes_received_;
    wanted = missing < wanted ? missing : wanted;
  }
  // wanted never exceeds length, so the cast keeps the value.
  int count = static_cast<int>(wanted);
  if (count > 0) {
    body_bytes_received_ += count;
    if (sink_ && !sink_->callback_content_data_received(*this, data, count)) {
      fail();
      return -1;
    }
  }
  if (chunked_) {
    chunk_remaining_ -= count;
    if (chunk_remaining_ == 0) chunk_state_ = chunk_state::data_end;
  } else if (content_length_ >= 0 && body_bytes_received_ >= content_length_) {
    if (!complete_message()) return -1;
  }
  return count;
}

// A line ends at CRLF, at LFCR, or at a lone CR or LF. A pending line-end byte carries over
// between calls in previous_. Raw body bytes are taken only once no line end is pending, so the
// blank line that ends the headers is consumed before the body starts.
int krel_http_data_processor_oline::receive_data(const void* bytes, int length) {
  if (failed_) return -1;
  if (finished_) return 0;
  const unsigned char* data = static_cast<const unsigned char*>(bytes);
  int i = 0;
  while (i < length) {
    if (finished_) return 0;
    bool raw_body = in_body_ && (!chunked_ || chunk_state_ == chunk_state::data);
    if (raw_body && previous_ == 0) {
      int taken = take_body_bytes(data + i, length - i);
      if (taken < 0) return -1;
      i += taken;
      continue;
    }
    char c = static_cast<char>(data[i]);
    if (previous_ != 0) {
      char pending = previous_;
      previous_ = 0;
      if ((pending == '\r' && c == '\n') || (pending == '\n' && c == '\r')) {
        ++i;  // the second half of a pair: the line ends here
        if (!dispatch_line()) return -1;
        continue;
      }
      // A lone line end: the line ends now and this byte belongs to whatever comes next.
      if (!dispatch_line()) return -1;
      continue;
    }
    ++i;
    if (c == '\r' || c == '\n') {
      previous_ = c;
    } else {
      line_.append_char(c);
    }
  }
  // 0 once the message and connection are finished, 1 while more is expected.
  return finished_ ? 0 : 1;
}

// A line left pending at the end of the stream is dispatched first. Success otherwise means
// nothing is half-read or still awaited.
int krel_http_data_processor_oline::receive_end_of_stream() {
  if (failed_) return 0;
  if (previous_ != 0) {
    previous_ = 0;
    if (!dispatch_line()) return 0;
  }
  if (finished_) return 1;
  if (in_body_ && !chunked_ && content_length_ < 0) {
    // The body ran to the end of the connection, as it was meant to.
    return complete_message() ? 1 : 0;
  }
  return (in_body_ || in_headers_ || awaiting_response_ || line_.length() > 0) ? 0 : 1;
}
