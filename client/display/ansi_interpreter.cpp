/*
 * Turns incoming bytes into coloured text on a krel_textctrl_model. xdisplay_ansi_text and
 * xdisplay_tilde_text split the bytes into runs and colour changes, and write_text either appends
 * each run to the control or, while suspended, collects it in temp_space_ and held_ for replay at
 * resume_updates. A colour change moves from attribute_flags_ and color_code_ through
 * process_color_state_change into pending_, and into committed_ (the colour of the run being
 * collected) before it reaches the control. Every complete line also goes to the process_line
 * hook. The parser fields persist between calls, and suspend_updates and resume_updates are
 * expected to alternate.
 */
#include "client/display/ansi_interpreter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/log.h"

namespace {

// Byte classes of the text mode: 0 kept, 1 the escape byte of the syntax, 2 line feed,
// 3 dropped, 4 shown as '.'.
struct byte_classes {
  unsigned char ansi[256];
  unsigned char tilde[256];
  // By default, TAB and 0x1C..0x7E are kept, every 8-bit byte shows as '.', LF ends a line, and
  // the other controls and DEL are dropped. The escape byte of each syntax then overrides this:
  // ESC for ANSI, '~' for tilde text, where ESC is dropped.
  byte_classes() {
    for (int c = 0; c < 256; ++c) {
      unsigned char k = 3;
      if (c == 0x09 || (c >= 0x1c && c <= 0x7e)) k = 0;
      if (c >= 0x80) k = 4;
      if (c == 0x0a) k = 2;
      ansi[c] = tilde[c] = k;
    }
    ansi[0x1b] = 1;
    tilde[0x1b] = 3;
    tilde[uint8_t('~')] = 1;
  }
};
// Built once at static initialisation and only read afterwards, by every interpreter.
const byte_classes classes;

// The first byte at or after p that is not plain text (ESC, LF, other controls, DEL, 8-bit),
// sixteen bytes at a time: bytes below 0x20 or above 0x7E (negative as signed) are looked at
// one by one, the rest are skipped.
const unsigned char* skip_ordinary(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7f);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A lane is flagged when it is below 0x20 as a signed byte, which also catches 0x80..0xFF, or
    // when it equals DEL. ctz then picks the first flagged lane.
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)));
    if (!mask) {
      p += 16;
      continue;
    }
    p += __builtin_ctz(unsigned(mask));
    if (classes.ansi[*p] != 0) return p;
    ++p;  // a TAB or 0x1C..0x1F: plain text after all
  }
#endif
  while (p < end && classes.ansi[*p] == 0) ++p;
  return p;
}

}  // namespace

krel_ansi_interpreter::krel_ansi_interpreter(krel_textctrl_model& control) : control_(control) {
  control_.border_enabled = true;
  // With last_flags_ and last_code_ at -1, the first call is always a change.
  apply_flags_and_code(0, '3');
  apply_flags_and_code(0, '7');
}

void krel_ansi_interpreter::apply_flags_and_code(int flags, int code) {
  attribute_flags_ = flags;
  color_code_ = code;
  process_color_state_change();
}

void krel_ansi_interpreter::reset_colors() {
  // Passing through code '3' first makes the '7' call differ from last_flags_ and last_code_
  // whatever was applied last, so code '7' is looked up and stored in pending_ again.
  apply_flags_and_code(0, '3');
  apply_flags_and_code(0, '7');
}

void krel_ansi_interpreter::set_ansi_codes(int a, int b) {
  process_ansi_m_code(a);
  process_ansi_m_code(b);
}

// Values arrive as decimal digits read as hexadecimal: "1m" is 0x01, "34m" is 0x34 (code '4'),
// "22m" is 0x22. Each attribute replaces the flags rather than adding to them, 0 clears flags and
// code, and only 0x31..0x37 become a colour code ('1'..'7').
void krel_ansi_interpreter::process_ansi_m_code(int value) {
  switch (value) {
    case 0x00: attribute_flags_ = 0; color_code_ = 0; break;
    case 0x01: attribute_flags_ = 4; break;
    case 0x02: attribute_flags_ = 8; break;
    case 0x05: attribute_flags_ = 2; break;
    case 0x07: attribute_flags_ = 16; break;
    case 0x22: attribute_flags_ = 0; break;
    default:
      if (value >= 0x31 && value <= 0x37) {
        color_code_ = value;
      } else if (debug_level > 1) {
        log_printf("error in krel_ansi_display::process_ansi_m_code() - bad value '%d'.\n", value);
      }
  }
  process_color_state_change();
}

void krel_ansi_interpreter::process_color_state_change() {
  // An unchanged state was valid when it was applied, so it can be skipped before the lookup.
  if (attribute_flags_ == last_flags_ && color_code_ == last_code_) return;
  krel_rgb rgb;
  // On a failed lookup nothing is stored and last_* stay as they were, so the same values are
  // looked up again at the next change.
  if (!palette_lookup(*palette_, color_code_, attribute_flags_, &rgb)) {
    if (debug_level > 1)
      log_printf("error in krel_ansi_display::process_color_state_change() - bad color '%d'?\n", color_code_);
    return;
  }
  pending_ = colour_state{attribute_flags_, color_code_, rgb};
  // With no run being collected, committed_ follows pending_. With text collected, committed_
  // keeps that text's colour until render_flush.
  if (temp_space_.empty()) committed_ = pending_;
  // While suspended the control is left alone; append_recorded applies the state at resume.
  if (!suspended_) apply_colour_state(pending_);
  last_flags_ = attribute_flags_;
  last_code_ = color_code_;
}

void krel_ansi_interpreter::apply_colour_state(const colour_state& state) {
  // Flags 16 (from code 7) pass a dark grey second colour; all other flags pass black.
  control_.set_colors(state.rgb, state.flags == 16 ? krel_rgb(0x40, 0x40, 0x40) : krel_rgb(0, 0, 0));
  control_.set_attributes(state.flags, state.code);
}

void krel_ansi_interpreter::append_recorded(const krel_render_list& list) {
  list.for_each([this](const char* text, int length, krel_rgb colour, int flags, int code) {
    // Each recorded run restores its own colour state before its text, so the replay keeps the
    // colours the text was written in.
    apply_colour_state(colour_state{flags, code, colour});
    control_.append_text(text, size_t(length));
  });
  // Text after the replay continues in the colour state the interpreter is in now.
  apply_colour_state(pending_);
}

void krel_ansi_interpreter::render_flush() {
  if (temp_space_.empty()) {
    if (debug_level > 1) log_printf("krel_ansi_display - render_flush() - temp space was empty, WTF?\n");
    return;
  }
  // The collected text is stored with the colour it was written in, and the next run starts in the
  // current state.
  held_.append(temp_space_.text(), temp_space_.length(), committed_.rgb, committed_.flags, committed_.code);
  temp_space_.reset();
  committed_ = pending_;
}

void krel_ansi_interpreter::drop_oldest_history() {
  // Asks for half the limit. drop_oldest_text decides how much actually goes, and its result is
  // only logged.
  size_t dropped = control_.drop_oldest_text(history_limit_ / 2);
  if (dropped && debug_level > 0)
    log_printf("krel_ansi_display - history limit of %zu bytes reached, the oldest %zu bytes were dropped.\n",
               history_limit_, dropped);
}

void krel_ansi_interpreter::call_process_line(const char* line) {
  if (process_line) process_line(line);
}

void krel_ansi_interpreter::write_text(const char* text) {
  if (text) write_text(text, std::strlen(text));
}

void krel_ansi_interpreter::write_text(const char* text, size_t length) {
  if (suspended_ && length) {
    // A colour change since the run began closes the run, so each held run has one state. Only
    // flags and rgb are compared, so a new code with the same colour continues the run.
    if (pending_.flags != committed_.flags || !(pending_.rgb == committed_.rgb)) render_flush();
    // A run longer than the buffer is held in pieces, so all of it is shown at resume.
    for (size_t at = 0; at < length;) {
      // One byte of capacity stays free: with capacity 1024 a run holds 1023 bytes. A full buffer
      // is flushed into held_ and the loop tries again.
      size_t room = size_t(temp_space_.capacity() - 1 - temp_space_.length());
      if (room == 0) {
        render_flush();
        continue;
      }
      size_t count = std::min(room, length - at);
      temp_space_.append(text + at, count);
      at += count;
    }
  } else if (!suspended_) {
    control_.append_text(text, length);
    if (history_limit_ && control_.stored_text_bytes() > history_limit_) drop_oldest_history();
  }
  // Text the hook writes back is shown but not split into lines again, so such a hook does not
  // recurse.
  if (in_process_line_) return;
  if (!process_line) {
    // Nobody reads the lines: only whether one is open matters (the held prompt).
    if (length) {
      // The line stays open when there is no newline or bytes follow the last one: "abc\nde"
      // leaves it open, "abc\n" closes it. Empty writes leave open_line_ as it was.
      const char* last = static_cast<const char*>(memrchr(text, '\n', length));
      open_line_ = !last || last + 1 < text + length;
    }
    return;
  }
  in_process_line_ = true;
  const char* p = text;
  const char* end = text + length;
  while (p < end) {
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = newline ? newline : end;
    // Bytes past line_buffer_'s capacity are dropped, so an overlong line reaches the hook cut
    // short, but its newline still ends it.
    int room = line_buffer_.capacity() - line_buffer_.length();
    int count = int(stop - p) < room ? int(stop - p) : room;
    if (count > 0) line_buffer_.append(p, size_t(count));
    if (!newline) break;
    // Every newline delivers what was collected, an empty line included.
    call_process_line(line_buffer_.text());
    line_buffer_.reset();
    p = newline + 1;
  }
  in_process_line_ = false;
}

void krel_ansi_interpreter::flush_partial_line() {
  // The collected text is delivered though no newline came. Inside the hook it is discarded
  // instead of delivered again.
  open_line_ = false;
  if (line_buffer_.empty()) return;
  if (!in_process_line_) {
    in_process_line_ = true;
    call_process_line(line_buffer_.text());
    in_process_line_ = false;
  }
  line_buffer_.reset();
}

void krel_ansi_interpreter::write_run(char* run, int* used) {
  // run holds run_buffer_size + 1 bytes, so the terminator fits even in a full run. write_text
  // uses the length.
  run[*used] = 0;
  write_text(run, size_t(*used));
  *used = 0;
}

void krel_ansi_interpreter::process_nonbracket_ansi_code(unsigned char c) {
  // "ESC [" keeps mode 2 for the number. Any other byte after ESC ends the sequence.
  if (c == '[') {
    sub_state_ = 1;
    return;
  }
  mode_ = 1;
  // "ESC c" resets the colours and writes 2 × visible + 1 blank lines, e.g. 49 for 24 visible
  // lines, so earlier text scrolls out of view.
  if (c == 'c') {
    apply_flags_and_code(0, '3');
    apply_flags_and_code(0, '7');
    int lines = 2 * control_.visible_line_count() + 1;
    for (int i = 0; i < lines; ++i) write_text("\n");
    return;
  }
  if (debug_level > 1) log_printf("process_nonbracket_ansi_code() - got unhandled code %d.\n", c);
}

int krel_ansi_interpreter::xdisplay_ansi_text(const char* bytes, int length) {
  if (!bytes || length <= 0) return 0;
  // Only set here and in xdisplay_tilde_text; clearing it is up to the caller.
  dirty = true;
  char run[run_buffer_size + 1];
  int used = 0;
  const unsigned char* p = (const unsigned char*)bytes;
  const unsigned char* end = p + length;
  while (p < end) {
    if (mode_ == 1) {
      // Plain text is copied in stretches; only the classes that need a decision stop the loop.
      while (p < end) {
        // A stretch of ordinary bytes. With nothing collected yet it is passed on straight from
        // the input (with its line feed); where write_text is cut makes no difference to what is
        // shown or recorded. Otherwise it joins the run buffer.
        const unsigned char* q = p;
        if (used == 0) {
          q = skip_ordinary(p, end);
          if (q > p) {
            // The line feed that stopped the scan goes in the same write, so a complete line
            // reaches write_text in one call.
            bool line_end = q < end && classes.ansi[*q] == 2;
            write_text(reinterpret_cast<const char*>(p), size_t(q - p) + (line_end ? 1 : 0));
            p = line_end ? q + 1 : q;
            continue;
          }
        } else {
          // The scan stops at the room left in run, so memcpy cannot pass its end: with used at
          // 1000, at most 24 bytes are copied.
          const unsigned char* stop = p + std::min<ptrdiff_t>(end - p, run_buffer_size - used);
          while (q < stop && classes.ansi[*q] == 0) ++q;
          if (q > p) {
            std::memcpy(run + used, p, size_t(q - p));
            used += int(q - p);
            p = q;
            if (used == run_buffer_size) write_run(run, &used);
            continue;
          }
        }
        // Class 3 bytes (other controls, DEL) match no branch below and vanish.
        unsigned char k = classes.ansi[*p];
        ++p;
        // An 8-bit byte becomes '.', so a two-byte UTF-8 character shows as "..".
        if (k == 4) {
          run[used++] = '.';
          if (used == run_buffer_size) write_run(run, &used);
        } else if (k == 2) {
          run[used++] = '\n';
          write_run(run, &used);
        } else if (k == 1) {
          if (used) write_run(run, &used);
          mode_ = 2;
          sub_state_ = 0;
          accumulator_ = 0;
          break;
        }
      }
      continue;
    }
    // In mode 2 bytes are taken one at a time. A sequence cut between calls resumes here with
    // sub_state_ and accumulator_ kept.
    unsigned char c = *p++;
    if (sub_state_ == 0) {
      process_nonbracket_ansi_code(c);
    } else if (c >= '0' && c <= '9') {
      // Decimal digits are read as hexadecimal ("31" is 0x31); unsigned so a long run of digits
      // wraps instead of overflowing.
      accumulator_ = int(unsigned(accumulator_) * 16u + unsigned(c - '0'));
    } else if (c == 'm') {
      mode_ = 1;
      process_ansi_m_code(accumulator_);
    } else {
      mode_ = 1;
      if (debug_level > 1) log_printf("xdisplay_ansi_text() - ignoring unhandled ansi code %d.\n", c);
    }
  }
  // Whatever is left in run is written at the end of every call, while the colour and parser state
  // carry over.
  write_run(run, &used);
  return 0;
}

int krel_ansi_interpreter::xdisplay_tilde_text(const char* bytes, int length) {
  if (!bytes || length <= 0) return 0;
  dirty = true;
  char run[run_buffer_size + 1];
  int used = 0;
  // put writes a full run at once, so the terminator always fits.
  auto put = [&](char c) {
    run[used++] = c;
    if (used == run_buffer_size) write_run(run, &used);
  };
  for (const unsigned char* p = (const unsigned char*)bytes; p < (const unsigned char*)bytes + length; ++p) {
    unsigned char c = *p;
    if (tilde_pending_) {
      tilde_pending_ = false;
      // These set the same fields as the ANSI codes: a colour letter changes color_code_ and keeps
      // the flags, 'F' and 'H' set the flags, and 'O' clears both.
      switch (c) {
        case 'B': color_code_ = '4'; process_color_state_change(); continue;
        case 'C': color_code_ = '6'; process_color_state_change(); continue;
        case 'F': attribute_flags_ = 8; process_color_state_change(); continue;
        case 'G': color_code_ = '2'; process_color_state_change(); continue;
        case 'H': attribute_flags_ = 4; process_color_state_change(); continue;
        case 'O': attribute_flags_ = 0; color_code_ = 0; process_color_state_change(); continue;
        case 'P': color_code_ = '5'; process_color_state_change(); continue;
        case 'R': color_code_ = '1'; process_color_state_change(); continue;
        case 'W': color_code_ = '7'; process_color_state_change(); continue;
        case 'Y': color_code_ = '3'; process_color_state_change(); continue;
        case '~': put('~'); continue;
        default:
          put('~');
          // The code byte is consumed either way; it is shown as text by its own class.
          break;
      }
    }
    // In tilde text ESC is class 3 and dropped, and '~' is the escape byte.
    switch (classes.tilde[c]) {
      case 0: put(char(c)); break;
      case 4: put('.'); break;
      case 2:
        run[used++] = '\n';
        write_run(run, &used);
        break;
      case 1:
        // The run is written before the code changes the colour, so it keeps the old one.
        if (used) write_run(run, &used);
        tilde_pending_ = true;
        break;
      default: break;
    }
  }
  write_run(run, &used);
  return 0;
}

void krel_ansi_interpreter::suspend_updates() {
  if (suspended_) {
    if (debug_level > 1) log_printf("Error in krel_ansi_display::suspend_updates(), updates already suspended.\n");
    return;
  }
  // held_ starts empty. has_saved_position_ marks that the window's present text stays at resume,
  // unless clear_all unsets it.
  held_.clear();
  has_saved_position_ = true;
  suspended_ = true;
}

void krel_ansi_interpreter::resume_updates() {
  if (!suspended_) {
    if (debug_level > 1) log_printf("Error in krel_ansi_display::resume_updates(), updates not suspended.\n");
    return;
  }
  // The run still being collected goes into held_ first. suspended_ is then cleared so the replay
  // reaches the control.
  if (!temp_space_.empty()) render_flush();
  suspended_ = false;
  // After a clear_all during the suspension, the old text goes only now, so the window shows just
  // what was written since.
  if (!has_saved_position_) control_.clear_text();
  append_recorded(held_);
  held_.clear();
  control_.scroll_to_end();
  has_saved_position_ = false;
  // The replay can push the control past the limit, so the limit is checked once after the whole
  // replay.
  if (history_limit_ && control_.stored_text_bytes() > history_limit_) drop_oldest_history();
}

void krel_ansi_interpreter::clear_all() {
  temp_space_.reset();
  held_.clear();
  has_saved_position_ = false;
  // While suspended the control keeps its text until resume_updates clears it.
  if (!suspended_) control_.clear_text();
  committed_.flags = committed_.code = 0;
  pending_.flags = pending_.code = 0;
  // As in reset_colors, the pass through '3' makes the '7' call a change, which refills pending_
  // and committed_ (nothing is held now) after they were zeroed.
  apply_flags_and_code(0, '3');
  apply_flags_and_code(0, '7');
}
