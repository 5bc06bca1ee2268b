/*
 * Turns received chunks into sink calls by passing each byte through a state machine kept in the
 * parser's fields, so a telnet command or tag cut between chunks resumes in the next call. Both
 * entry points wrap their work in begin_text_batch and end_text_batch and gather plain text in a
 * text_collector on the stack. telnet_byte serves both paths; the tagged path adds the ';' states
 * that read start tags, data, end tags and dataless tags and hand each finished item to
 * tagged_item. Text is flushed before IAC, before a ';' that leaves text, before an echo switch
 * and when the collector is destroyed, so those sink calls keep their place after the text that
 * preceded them.
 */
#include "client/connection/telnet_protocol_parser.h"

#include <cstring>

#include "core/log.h"
#include "core/string_buffer.h"

// Plain text between flushes lives on the stack of one parse call and leaves in runs of at most
// text_run_limit bytes, so a flood of text never grows anything.
class telnet_protocol_parser::text_collector {
 public:
  explicit text_collector(telnet_parser_sink& sink) : sink_(sink) {}
  // Destroyed at the end of the scope block in each entry point, which is before end_text_batch,
  // so the last run still lands inside the batch.
  ~text_collector() { flush(); }
  text_collector(const text_collector&) = delete;
  text_collector& operator=(const text_collector&) = delete;

  // used_ never passes text_run_limit: the 10000th byte fills the buffer and flushes it at once,
  // putting used_ back to 0.
  void append(unsigned char c) {
    buffer_[used_++] = static_cast<char>(c);
    if (used_ == text_run_limit) flush();
  }
  void flush() {
    if (used_ == 0) return;
    int length = used_;
    // used_ is reset before the sink is called, so the buffer already counts as empty while the
    // sink handles the run.
    used_ = 0;
    sink_.text_run(buffer_, length);
  }

 private:
  telnet_parser_sink& sink_;
  int used_ = 0;
  char buffer_[text_run_limit];
};

telnet_protocol_parser::telnet_protocol_parser(telnet_parser_sink& sink) : sink_(sink) {}

// Puts the machine back in text and empties both names, the data and the count; a tag or command
// half read is abandoned.
void telnet_protocol_parser::reset_parser() {
  state_ = state_text;
  command_ = 0;
  start_tag_[0] = 0;
  end_tag_[0] = 0;
  data_[0] = 0;
  count_ = 0;
}

// NUL bytes are dropped and BEL (7) rings the bell instead of becoming text; false means the state
// is not a telnet state and the byte was not used.
bool telnet_protocol_parser::telnet_byte(unsigned char c, text_collector& text) {
  switch (state_) {
    case state_text:
      if (c == iac) {
        text.flush();
        state_ = state_after_iac;
      } else if (c == 7) {
        sink_.ring_bell();
      } else if (c != 0) {
        text.append(c);
      }
      return true;
    case state_after_iac:
      command_ = c;
      // Only WILL, WONT, DO and DONT take an option byte: IAC DO 63 stores 253 here, and 63 then
      // ends up in telnet_command(253, 63) without touching echo.
      if (c == will || c == wont || c == do_ || c == dont) {
        state_ = state_negotiation;
      } else {
        // Any other command ends at once, unshown: IAC IAC, IAC GA and IAC SB all vanish here.
        state_ = state_text;
        sink_.telnet_command(c, -1);
      }
      return true;
    case state_negotiation:
      state_ = state_text;
      // Only option 1 switches input visibility; WILL ECHO and WONT ECHO are passed on through
      // telnet_command and nothing else.
      if (c == option_echo) {
        text.flush();
        if (command_ == dont) sink_.hide_input();
        else if (command_ == do_) sink_.show_input();
      }
      sink_.telnet_command(command_, c);
      return true;
    default:
      return false;
  }
}

void telnet_protocol_parser::process_plain_rx_text(const char* bytes, int length) {
  sink_.begin_text_batch();
  {
    text_collector text(sink_);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    // A null buffer parses nothing, but the begin and end batch calls still reach the sink.
    for (int i = 0; p && i < length; ++i) {
      // Only the telnet states exist on this connection; a byte in any other state is dropped
      // (a text connect always resets the parser first, so this does not arise).
      telnet_byte(p[i], text);
    }
  }
  sink_.end_text_batch();
}

void telnet_protocol_parser::process_tagged_rx_text(const char* bytes, int length) {
  sink_.begin_text_batch();
  {
    text_collector text(sink_);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (int i = 0; p && i < length; ++i) {
      unsigned char c = p[i];
      switch (state_) {
        case state_text:
          // A ';' starts a possible tag only from plain text; inside a telnet command it goes to
          // telnet_byte like any byte.
          if (c == ';') {
            text.flush();
            state_ = state_after_semicolon;
          } else {
            telnet_byte(c, text);
          }
          break;
        case state_after_semicolon:
          after_semicolon(c, text, bytes, length);
          break;
        case state_start_tag:
          start_tag_byte(c);
          break;
        case state_end_tag:
          end_tag_byte(c);
          break;
        case state_tag_data:
          tag_data_byte(c);
          break;
        case state_dataless_tag:
          dataless_tag_byte(c);
          break;
        default:
          // Covers the two telnet command states; a byte in an unknown state is dropped and
          // parsing resumes in text.
          if (!telnet_byte(c, text)) state_ = state_text;
          break;
      }
    }
  }
  sink_.end_text_batch();
}

// ";;" stands for one literal ';'. For ";sHP;42;eHP;" the name "HP" is read, the ';' after "42"
// delivers tagged_item("HP", "42", 2), and ";eHP;" closes it.
void telnet_protocol_parser::after_semicolon(unsigned char c, text_collector& text, const char* chunk,
                                             int length) {
  if (c == ';') {
    text.append(';');
    state_ = state_text;
  } else if (c == 't' || c == 's') {
    if (start_tag_[0] && debug_level > 1) {
      log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), double start tags?  Previous was '%s'.\n",
                 start_tag_);
    }
    // Starting a tag empties both names and the count, so whatever an earlier tag left behind is
    // given up.
    count_ = 0;
    start_tag_[0] = 0;
    end_tag_[0] = 0;
    state_ = c == 't' ? state_dataless_tag : state_start_tag;
  } else if (c == 'e') {
    if (debug_level > 1) {
      if (end_tag_[0]) {
        log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), double end tags?  Previous was '%s'.\n",
                   end_tag_);
      }
      if (!start_tag_[0]) {
        log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), end tag '%s' without start tag.\n",
                   end_tag_);
      }
    }
    count_ = 0;
    end_tag_[0] = 0;
    state_ = state_end_tag;
  } else {
    state_ = state_text;
    if (debug_level > 1) {
      log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), semicolon found?\n");
      // The whole current chunk is logged to show where the stray ';' appeared.
      krel_string_buffer whole;
      whole.append(chunk, static_cast<size_t>(length));
      log_printf("Current string data ->%s<-\n", whole.text());
    }
    text.append(';');
    text.append(c);
  }
}

// A name ends at ';', so it can hold at most 63 bytes; on the 64th the name is thrown away and the
// bytes after it are read as text.
void telnet_protocol_parser::start_tag_byte(unsigned char c) {
  if (c == ';') {
    start_tag_[count_] = 0;
    count_ = 0;
    state_ = state_tag_data;
    return;
  }
  start_tag_[count_++] = static_cast<char>(c);
  if (count_ == max_name_chars) {
    start_tag_[max_name_chars] = 0;
    if (debug_level > 1) {
      log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), tvs tag '%s' too long?\n", start_tag_);
    }
    state_ = state_text;
    count_ = 0;
    start_tag_[0] = 0;
  }
}

// The closing ';' returns to text and empties both names whether or not they match; a mismatch is
// only logged.
void telnet_protocol_parser::end_tag_byte(unsigned char c) {
  if (c == ';') {
    end_tag_[count_] = 0;
    state_ = state_text;
    if (std::strcmp(end_tag_, start_tag_) != 0 && debug_level > 1) {
      log_printf("Warning telnet_protocol_parser::process_tagged_rx_text(), tve tag '%s' does not match tvs tag '%s'.\n",
                 end_tag_, start_tag_);
    }
    count_ = 0;
    end_tag_[0] = 0;
    start_tag_[0] = 0;
    return;
  }
  end_tag_[count_++] = static_cast<char>(c);
  if (count_ == max_name_chars) {
    end_tag_[max_name_chars] = 0;
    if (debug_level > 1) {
      log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), tve tag '%s' too long?\n", end_tag_);
    }
    state_ = state_text;
    count_ = 0;
    end_tag_[0] = 0;
  }
}

// Data ends at ';' and holds at most 14999 bytes, with carriage returns dropped; data_ has room
// for its terminator up to max_data_chars.
void telnet_protocol_parser::tag_data_byte(unsigned char c) {
  if (c == ';') {
    data_[count_] = 0;
    int length = count_;
    // This ';' also opens the end tag. The state is set before the call so that a sink that
    // resets the parser from inside the dispatch is not undone afterwards.
    state_ = state_after_semicolon;
    // The name and data handed over are the parser's own buffers, so a sink that keeps them must
    // copy them during the call.
    sink_.tagged_item(start_tag_, data_, length);
    return;
  }
  if (c == 13) return;
  data_[count_++] = static_cast<char>(c);
  // At 15000 bytes the data is discarded and the bytes after it read as text.
  if (count_ == max_data_chars) {
    if (debug_level > 1) {
      log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), tagged data was too long, discarding.\n");
    }
    // The start tag stays, so the next start tag draws the double-start warning.
    state_ = state_text;
    data_[0] = 0;
    count_ = 0;
    end_tag_[0] = 0;
  }
}

// ";tNAME;" produces tagged_item(NAME, "", 0) straight away and returns to text; no end tag
// follows.
void telnet_protocol_parser::dataless_tag_byte(unsigned char c) {
  if (c == ';') {
    start_tag_[count_] = 0;
    state_ = state_text;
    count_ = 0;
    // The name is copied out first: it is emptied as the item leaves.
    char name[max_name_chars + 1];
    // All max_name_chars + 1 bytes are copied, so the terminator written above travels with the
    // name.
    std::memcpy(name, start_tag_, sizeof(name));
    start_tag_[0] = 0;
    sink_.tagged_item(name, "", 0);
    return;
  }
  start_tag_[count_++] = static_cast<char>(c);
  if (count_ == max_name_chars) {
    start_tag_[max_name_chars] = 0;
    if (debug_level > 1) {
      log_printf("Warning in telnet_protocol_parser::process_tagged_rx_text(), tvt tag '%s' too long?\n", start_tag_);
    }
    state_ = state_text;
    count_ = 0;
    start_tag_[0] = 0;
  }
}
