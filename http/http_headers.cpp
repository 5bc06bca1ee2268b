// Status line and header lines of a received HTTP message.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "core/log.h"
#include "http/http_processor.h"

namespace {

constexpr int subsystem = krel_subsystem_http;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

const char* skip_blanks(const char* text) {
  while (*text && is_blank(*text)) ++text;
  return text;
}

const char* word_end(const char* text) {
  while (*text && !is_blank(*text)) ++text;
  return text;
}

// True when the line's first word is name (colon included), without regard to case.
bool header_is(const char* line, const char* name) {
  // The whole first word, colon included, must match, so "Content-Length :" or "Content-Lengths:"
  // do not count as Content-Length.
  size_t length = static_cast<size_t>(word_end(line) - line);
  return length == std::strlen(name) && strncasecmp(line, name, length) == 0;
}

// The header's value: the rest of the line from its second word.
const char* header_value(const char* line) { return skip_blanks(word_end(line)); }

void warn(const char* head, const char* line, int category = 64) {
  krel_string_buffer text(head);
  text.append(line);
  library_code_notify(text.text(), category, subsystem);
}

// Copies at most limit characters of text into out, reading the listed separators as blanks.
void copy_with_blanks(krel_string_buffer& out, const char* text, int limit, const char* separators) {
  out.reset();
  for (int i = 0; text[i] && i < limit; ++i) {
    char c = text[i];
    out.append_char(std::strchr(separators, c) ? ' ' : c);
  }
}

bool first_word_is(const char* text, const char* word) {
  text = skip_blanks(text);
  size_t length = static_cast<size_t>(word_end(text) - text);
  return length == std::strlen(word) && strncasecmp(text, word, length) == 0;
}

// Only the part before the first blank or semicolon is compared, case-insensitively, so
// "text/html; charset=utf-8" classifies as text_html.
int classify_content_type(const char* value) {
  struct entry {
    const char* name;
    int code;
  };
  static const entry table[] = {
      {"text/plain", krel_http_content_text_plain},
      {"text/html", krel_http_content_text_html},
      {"application/x-www-form-urlencoded", krel_http_content_form_urlencoded},
      {"application/xml", krel_http_content_xml},
      {"application/rss+xml", krel_http_content_rss_xml},
      {"application/json", krel_http_content_json},
      {"application/octet-stream", krel_http_content_octet_stream},
  };
  size_t length = std::strcspn(value, " \t;");
  for (const auto& e : table) {
    if (length == std::strlen(e.name) && strncasecmp(value, e.name, length) == 0) return e.code;
  }
  return krel_http_content_other;
}

// An optional sign, a digit, then decimal digits. Values that do not fit in 63 bits are refused
// rather than wrapped, so a huge length cannot turn into a small or negative one.
bool parse_length(const char* text, int64_t* value) {
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  int64_t result = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    int digit = *text - '0';
    if (result > (INT64_MAX - digit) / 10) return false;
    result = result * 10 + digit;
  }
  if (negative && result > 0) return false;
  *value = result;
  return true;
}

}  // namespace

// The character after the version must end the word, so "HTTP/1.10" is not taken as 1.1. Any other
// "HTTP/" plus a digit gives 20, as does an unreadable version after the warning.
int krel_http_data_processor_oline::try_extract_http_version_number(const char* text) {
  if (!text) text = "(null)";
  if (std::strncmp(text, "HTTP/1.0", 8) == 0 && (text[8] == 0 || is_blank(text[8]))) return 10;
  if (std::strncmp(text, "HTTP/1.1", 8) == 0 && (text[8] == 0 || is_blank(text[8]))) return 11;
  if (std::strncmp(text, "HTTP/", 5) == 0 && std::isdigit(static_cast<unsigned char>(text[5]))) return 20;
  krel_string_buffer message("Warning in krel_http_data_processor_oline::try_extract_http_version_number(), got bad http version '");
  message.append(text, static_cast<size_t>(word_end(text) - text)).append("'.");
  library_code_notify(message.text(), krel_notice_perr, subsystem);
  return 20;
}

// With no line counted yet, or outside headers, the line is treated as a status line. Each later
// header line is counted against max_header_lines.
bool krel_http_data_processor_oline::header_line_parse(const char* line) {
  if (!line) return false;
  if (line_count_ == 0 || !in_headers_) return parse_first_line(line);
  ++line_count_;
  if (line_count_ > max_header_lines) {
    warn("Warning in krel_http_data_processor_oline::header_line_parse(), too many header lines, last: ", line);
    return false;
  }
  return parse_header(line);
}

// Resetting message state here starts every response clean, including one that follows an
// informational answer on the same connection.
bool krel_http_data_processor_oline::parse_first_line(const char* line) {
  reset_message_state();
  line_count_ = 1;
  in_headers_ = true;
  auto refuse = [&] {
    krel_string_buffer text("Warning in krel_http_data_processor_oline::header_line_parse(), failed to parse response line '");
    text.append(line).append("'.");
    library_code_notify(text.text(), krel_notice_perr, subsystem);
    return false;
  };
  if (std::strncmp(line, "HTTP/", 5) != 0) return refuse();  // a request line: never expected here
  http_version_ = try_extract_http_version_number(line);
  const char* status = skip_blanks(word_end(line));
  int code = 0;
  const char* p = status;
  // At most nine digits are read, so the code cannot overflow an int. A tenth digit stops the loop
  // short of a blank, and the code becomes 0. Example: "HTTP/1.1 200 OK" gives 200 with reason
  // "OK", while "HTTP/1.1 20x" is refused.
  for (int digits = 0; std::isdigit(static_cast<unsigned char>(*p)) && digits < 9; ++p, ++digits) {
    code = code * 10 + (*p - '0');
  }
  if (p == status || !(*p == 0 || is_blank(*p))) code = 0;
  // The reason phrase may be empty, with or without the blank before it ("HTTP/1.1 200"): some
  // servers send no words after the code, and the code alone decides what the answer means.
  const char* reason = skip_blanks(word_end(status));
  if (code <= 0) return refuse();
  status_code_ = code;
  reason_.reset();
  reason_.append(reason);
  reason_.truncate(max_reason_chars);
  return true;
}

// Headers not listed here are accepted and ignored.
bool krel_http_data_processor_oline::parse_header(const char* line) {
  const char* value = header_value(line);
  if (header_is(line, "Content-Length:")) {
    int64_t length = -1;
    if (!parse_length(value, &length)) {
      warn("Warning in krel_http_data_processor_oline::header_line_parse(), got bad content length, line: ", line);
      return false;
    }
    content_length_ = length;
    return true;
  }
  if (header_is(line, "Content-Type:")) {
    if (!*value) {
      warn("Warning in krel_http_data_processor_oline::header_line_parse(), got bad content type line: ", line);
      return false;
    }
    // Only the first 64 characters of the value are classified.
    char kept[65];
    std::strncpy(kept, value, 64);
    kept[64] = 0;
    content_type_ = classify_content_type(kept);
    return true;
  }
  if (header_is(line, "Connection:")) {
    krel_string_buffer words;
    copy_with_blanks(words, value, 5999, ";,");
    const char* first = skip_blanks(words.text());
    if (!*first) {
      warn("Warning in krel_http_data_processor_oline::header_line_parse(), got bad 'Connection' line: ", line);
      return false;
    }
    // "close" only takes effect while responses are being received. "te" and "keep-alive" pass
    // silently; any other word draws a warning but does not refuse the line.
    if (first_word_is(first, "close")) {
      if (receiving_responses_) close_after_message_ = true;
    } else if (!first_word_is(first, "te") && !first_word_is(first, "keep-alive")) {
      warn("Warning in krel_http_data_processor_oline::header_line_parse(), got questionable 'Connection' line: ", line,
           128);
    }
    return true;
  }
  if (header_is(line, "Transfer-Encoding:")) {
    if (!*value) {
      warn("Warning in krel_http_data_processor_oline::header_line_parse(), got bad transfer encoding line: ", line);
      return false;
    }
    // Chunked framing is chosen only when "chunked" is the first coding listed.
    copy_with_blanks(transfer_coding_, value, max_transfer_coding_chars, ",;");
    if (first_word_is(transfer_coding_.text(), "chunked")) {
      chunked_ = true;
      chunk_state_ = chunk_state::size_line;
    }
    return true;
  }
  if (header_is(line, "Expect:")) {
    if (!*value) {
      warn("Warning in krel_http_data_processor_oline::header_line_parse(), got bad 'Expect' line: ", line);
      return false;
    }
    return true;
  }
  // A second Host line with a different value refuses the message. Both values are truncated
  // before they are compared.
  if (header_is(line, "Host:")) {
    krel_string_buffer host;
    host.append(value);
    host.truncate(max_host_chars);
    if (!host_.empty() && std::strcmp(host_.text(), host.text()) != 0) return false;
    host_ = host;
    return true;
  }
  return true;
}
