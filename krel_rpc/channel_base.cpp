/*
 * Negotiates a protocol over a single text line before handing the byte stream to framer_. The
 * client sends 'REQUEST' followed by protocol_name, and the server answers with 'ACK' and the
 * matching word or 'NACK' and a reason; each line ends with a newline. Bytes received after the
 * line go to the framer at once. Frames given to tx_send_block are queued in the framer in any
 * state but leave through tx_get_bytes only in st_open. A server refusal passes through
 * st_server_nack_unsent, so the NACK is sent before the state becomes st_failed.
 */
#include "krel_rpc/channel_base.h"

#include <cstring>

#include "core/log.h"
#include "core/text_utils.h"
#include "krel_rpc/rpc_notify.h"

namespace {

// Blanks include newline but not carriage return, so a CR before the newline stays in the line.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The word after the one at text, or null when there is none.
const char* following_word(const char* text) {
  // Skips the rest of the current word and the blanks after it. At the end of the text the result
  // is null, which callers use to end their loops.
  const char* p = text;
  while (*p && !is_blank(*p)) ++p;
  while (*p && is_blank(*p)) ++p;
  return *p ? p : nullptr;
}

std::string first_word_of(const char* text) {
  const char* end = text;
  while (*end && !is_blank(*end)) ++end;
  return std::string(text, end);
}

}  // namespace

krel_rpc_channel_base::krel_rpc_channel_base(int role) : role_(role) { reset(); }

krel_rpc_channel_base::~krel_rpc_channel_base() { state_ = st_destroyed; }

void krel_rpc_channel_base::reset() {
  framer_.reset();
  line_.clear();
  request_line_.clear();
  answer_line_.clear();
  failure_.clear();
  has_failure_ = false;
  if (role_ == role_client) {
    state_ = st_client_unsent;
    // Only the client has a line to send at the start; the server builds its answer line from the
    // request.
    request_line_ = std::string("REQUEST ") + protocol_name;
  } else if (role_ == role_server) {
    state_ = st_server_wait_request;
  } else {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_channel,
                    "krel_rpc_channel_base created with bogus server/client flag.");
    state_ = st_failed;
  }
}

void krel_rpc_channel_base::fail(const char* reason) {
  // With a framer failure and a null reason nothing is stored, so failure_text falls back to the
  // framer's text. Every call ends in st_failed, a double null included.
  const char* framer_text = framer_.failure_text();
  if (framer_text) {
    if (reason) {
      failure_ = std::string(reason) + " - " + framer_text;
      has_failure_ = true;
    }
  } else if (reason) {
    failure_ = reason;
    has_failure_ = true;
  } else {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_channel, "krel_rpc_channel_base double null failure string?");
  }
  state_ = st_failed;
}

// Callers call fail first and refuse after it. refuse moves the state from st_failed to
// st_server_nack_unsent, so tx_get_bytes still sends the NACK and failure_text stays null until it
// has gone.
void krel_rpc_channel_base::refuse(const char* reason) {
  answer_line_ = std::string("NACK ") + reason;
  state_ = st_server_nack_unsent;
}

int krel_rpc_channel_base::rx_store_bytes(const void* data, int length) {
  if (length <= 0 || !data) return 0;
  const char* bytes = static_cast<const char*>(data);
  switch (state_) {
    case st_client_unsent:
      // The client must send its request before the server answers, so any byte received before
      // that is a failure.
      fail("bad server protocol - got early bytes");
      return 0;
    case st_server_wait_request:
    case st_client_wait_answer: {
      // Only the first newline ends the line. Example: 'ACK x' plus newline plus 'ABC', length 9,
      // finds the newline at 5, keeps 5 line bytes and passes rest = 9 - 5 - 1 = 3 bytes to the
      // framer.
      const char* feed = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(length)));
      int line_bytes = feed ? static_cast<int>(feed - bytes) : length;
      // When the newline arrives in the same read, characters beyond line_capacity are dropped
      // without error.
      int room = line_capacity - static_cast<int>(line_.size());
      if (room > 0) line_.append(bytes, static_cast<size_t>(line_bytes < room ? line_bytes : room));
      if (feed) {
        int rest = length - line_bytes - 1;
        // Frames that follow the line in the same read go to the frame layer before the line is
        // interpreted, so the first frame may arrive together with the answer.
        if (rest > 0) framer_.rx_store_framed_bytes(feed + 1, rest);
        if (state_ == st_client_wait_answer) {
          client_interpret_answer();
        } else {
          server_interpret_request();
        }
      } else if (static_cast<int>(line_.size()) >= line_capacity) {
        if (state_ == st_server_wait_request) {
          fail("bad client protocol - got lots of trash");
          refuse("bad request");
        } else {
          fail("bad server protocol - got lots of trash");
        }
      }
      // The whole input counts as consumed, whatever the framer accepted.
      return length;
    }
    case st_open:
      return framer_.rx_store_framed_bytes(data, length);
    // Bytes arriving between reading the request and sending the ACK are treated as a sanity
    // failure.
    case st_server_ack_unsent:
      krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_channel,
                      "krel_rpc_channel_base::rx_store_bytes() should never be reached.");
      state_ = st_failed;
      return 0;
    default:
      return 0;
  }
}

void krel_rpc_channel_base::client_interpret_answer() {
  // The line is copied into answer_line_ and parsed from there. The first word decides the
  // outcome, and the second is the protocol name or the start of the NACK reason.
  answer_line_ = line_;
  const char* line = answer_line_.c_str();
  const char* first = line;
  while (*first && is_blank(*first)) ++first;
  const char* second = *first ? following_word(first) : nullptr;
  if (word_equal(first, "NACK")) {
    std::string reason = "server had no matching protocols";
    // second points into the rest of the line, so every word after NACK becomes part of the
    // reason.
    if (second) reason += std::string(": ") + second;
    fail(reason.c_str());
  } else if (word_equal(first, "ACK")) {
    if (!second) {
      fail("bad server ack - no args found");
    } else if (word_equal(second, protocol_name)) {
      state_ = st_open;
    } else {
      fail("bad server protocol - all request types invalid or unknown");
    }
  } else if (word_equal(first, "REQUEST")) {
    fail("server sent us REQUEST instead of ack, perhaps not in server mode?");
  } else {
    fail("server sent us trash instead of ack");
  }
}

void krel_rpc_channel_base::server_interpret_request() {
  request_line_ = line_;
  const char* first = request_line_.c_str();
  while (*first && is_blank(*first)) ++first;
  if (!word_equal(first, "REQUEST")) {
    fail("bad client protocol - no request found");
    refuse("bad request");
    return;
  }
  const char* word = following_word(first);
  if (!word) {
    fail("bad client protocol - no request args found");
    refuse("bad request args");
    return;
  }
  // Words after REQUEST are tried in order, and the first match is answered by echoing that word
  // as received.
  for (; word; word = following_word(word)) {
    if (word_equal(word, protocol_name)) {
      answer_line_ = "ACK " + first_word_of(word);
      state_ = st_server_ack_unsent;
      return;
    }
  }
  fail("bad client protocol - all request types invalid or unknown");
  refuse("no valid protocols");
}

int krel_rpc_channel_base::send_line(const std::string& line, void* buffer, int size, const char* what) {
  // The line and its newline must fit in one call, since the line is never split. Example: 'ACK x'
  // needs 6 bytes, and a 5-byte buffer sets st_failed with no failure text.
  int needed = static_cast<int>(line.size()) + 1;
  if (size < needed) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_channel,
                    "krel_rpc_channel_base tx buffer needs at least %d bytes for %s, only got %d.", needed, what, size);
    state_ = st_failed;
    return 0;
  }
  std::memcpy(buffer, line.data(), line.size());
  static_cast<char*>(buffer)[line.size()] = '\n';
  return needed;
}

int krel_rpc_channel_base::tx_get_bytes(void* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  switch (state_) {
    case st_client_unsent: {
      int sent = send_line(request_line_, buffer, size, "initial negotiation string");
      if (sent) state_ = st_client_wait_answer;
      return sent;
    }
    case st_server_ack_unsent: {
      int sent = send_line(answer_line_, buffer, size, "nack send");
      if (!sent) return 0;
      state_ = st_open;
      // Once the ACK is written the state is open, so framed bytes already queued fill the rest of
      // the same buffer.
      if (sent < size) sent += framer_.tx_read_bytes(static_cast<char*>(buffer) + sent, size - sent);
      return sent;
    }
    case st_server_nack_unsent: {
      int sent = send_line(answer_line_, buffer, size, "nack send");
      if (sent) state_ = st_failed;
      return sent;
    }
    case st_open:
      return framer_.tx_read_bytes(buffer, size);
    default:
      return 0;
  }
}

int krel_rpc_channel_base::rx_space_available() const {
  if (state_ == st_failed || state_ == st_destroyed) return 0;
  return framer_.rx_free_space();
}

const char* krel_rpc_channel_base::failure_text() const {
  // While a NACK is waiting to be sent, no failure is shown; it appears once tx_get_bytes has sent
  // the NACK and set st_failed.
  if (state_ == st_server_nack_unsent) return nullptr;
  if (has_failure_) return failure_.c_str();
  return framer_.failure_text();
}

int krel_rpc_channel_base::rx_get_block_available() {
  if (state_ != st_open) return 0;
  return framer_.rx_get_block_available();
}

int krel_rpc_channel_base::rx_take_block(krel_rpc_frame& frame) {
  if (state_ != st_open) return 0;
  return framer_.rx_take_block(frame);
}

int krel_rpc_channel_base::tx_send_block(const krel_frameinfo& info, const void* payload, int length) {
  // With no state check here, frames queued before st_open wait in the framer until tx_get_bytes
  // reaches the open state.
  return framer_.tx_send_block(info, payload, length);
}
