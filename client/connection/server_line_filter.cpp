#include "client/connection/server_line_filter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr char escape = '\x1b';

// Reads the sequences the way the display's colour interpreter does: ESC '[' digits, then one
// byte that ends it (only 'm' changes colours; the digits are read as hexadecimal); ESC and any
// other byte is a two-byte code. Calls fn(value) for every "m" sequence; returns where the
// sequence at i ends.
template <typename Fn>
size_t skip_sequence(std::string_view raw, size_t i, Fn fn) {
  ++i;  // the ESC
  if (i >= raw.size()) return i;
  if (raw[i] != '[') return i + 1;
  ++i;
  unsigned value = 0;
  while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') value = value * 16u + unsigned(raw[i++] - '0');
  if (i >= raw.size()) return i;
  if (raw[i] == 'm') fn(int(value));
  return i + 1;
}

// Where an escape sequence that the text ends in before it is complete begins; the text's length
// when it ends in none. Read from the start: an ESC can be the last byte of a sequence.
size_t incomplete_tail(std::string_view raw) {
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] != escape) {
      ++i;
      continue;
    }
    size_t start = i++;
    if (i >= raw.size()) return start;
    if (raw[i++] != '[') continue;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') ++i;
    if (i >= raw.size()) return start;
    ++i;
  }
  return raw.size();
}

struct named_colour {
  std::string_view name;
  bool bright;
  int code;  // 1 .. 7 for red .. white
};

// The display has eight colours, each plain or bright; black text would not show on its black
// background, so black and grey are the dim white.
constexpr std::array<named_colour, 18> colour_names = {{{"red", false, 1},
                                                        {"green", false, 2},
                                                        {"yellow", true, 3},
                                                        {"orange", false, 3},
                                                        {"blue", false, 4},
                                                        {"magenta", false, 5},
                                                        {"cyan", false, 6},
                                                        {"white", true, 7},
                                                        {"black", false, 7},
                                                        {"gray", false, 7},
                                                        {"grey", false, 7},
                                                        {"bright_red", true, 1},
                                                        {"bright_green", true, 2},
                                                        {"bright_yellow", true, 3},
                                                        {"bright_blue", true, 4},
                                                        {"bright_magenta", true, 5},
                                                        {"bright_cyan", true, 6},
                                                        {"bright_white", true, 7}}};

struct rgb_colour {
  int r, g, b;
  bool bright;
  int code;
};

// The usual sixteen terminal colours, less the two blacks the display cannot show.
constexpr std::array<rgb_colour, 14> rgb_colours = {{{170, 0, 0, false, 1},
                                                     {0, 170, 0, false, 2},
                                                     {170, 85, 0, false, 3},
                                                     {0, 0, 170, false, 4},
                                                     {170, 0, 170, false, 5},
                                                     {0, 170, 170, false, 6},
                                                     {170, 170, 170, false, 7},
                                                     {255, 85, 85, true, 1},
                                                     {85, 255, 85, true, 2},
                                                     {255, 255, 85, true, 3},
                                                     {85, 85, 255, true, 4},
                                                     {255, 85, 255, true, 5},
                                                     {85, 255, 255, true, 6},
                                                     {255, 255, 255, true, 7}}};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string sequence_for(bool bright, int code) {
  std::string out = "\x1b[0m";
  if (bright) out += "\x1b[1m";
  out += "\x1b[3";
  out += char('0' + code);
  out += 'm';
  return out;
}

}  // namespace

std::string server_line_filter::colour_sequence(std::string_view colour) {
  for (const auto& named : colour_names) {
    if (named.name == colour) return sequence_for(named.bright, named.code);
  }
  if (colour.size() != 7 || colour[0] != '#') return {};
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    int high = hex_digit(colour[size_t(1 + 2 * i)]);
    int low = hex_digit(colour[size_t(2 + 2 * i)]);
    if (high < 0 || low < 0) return {};
    channel[i] = high * 16 + low;
  }
  const rgb_colour* best = &rgb_colours[0];
  int best_distance = 1 << 30;
  for (const auto& c : rgb_colours) {
    int dr = c.r - channel[0], dg = c.g - channel[1], db = c.b - channel[2];
    int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = &c;
    }
  }
  return sequence_for(best->bright, best->code);
}

std::string server_line_filter::restore_sequence(const colour_state& state) {
  std::string out = "\x1b[0m";
  if (state.attribute) {
    out += "\x1b[";
    out += char('0' + state.attribute);
    out += 'm';
  }
  if (state.colour) {
    out += "\x1b[3";
    out += char('0' + (state.colour - 0x30));
    out += 'm';
  }
  return out;
}

void server_line_filter::track_colours(std::string_view raw) {
  for (size_t i = raw.find(escape); i < raw.size(); i = raw.find(escape, i)) {
    i = skip_sequence(raw, i, [this](int value) {
      if (value == 0) {
        state_ = {};
      } else if (value == 0x22) {
        state_.attribute = 0;
      } else if (value >= 0x31 && value <= 0x37) {
        state_.colour = value;
      } else if (value == 1 || value == 2 || value == 5 || value == 7) {
        state_.attribute = value;
      }
    });
  }
}

// The text without colour sequences and line ends, in runs between them; where each byte came
// from only when asked (a line that gets colours).
void server_line_filter::append_plain(std::string_view raw, std::string& out, std::vector<size_t>* raw_at) {
  for (size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == escape) {
      i = skip_sequence(raw, i, [](int) {});
    } else if (c == '\r' || c == '\n') {
      ++i;
    } else {
      size_t end = i + 1;
      while (end < raw.size() && raw[end] != escape && raw[end] != '\r' && raw[end] != '\n') ++end;
      out.append(raw, i, end - i);
      if (raw_at) {
        for (size_t k = i; k < end; ++k) raw_at->push_back(k);
      }
      i = end;
    }
  }
}

void server_line_filter::set_hook(server_line_hook* hook) {
  if (!hook) {
    pass_pending();
    flush_out();
  }
  hook_ = hook;
}

void server_line_filter::begin_server_text() { server_text_ = true; }

// An escape sequence the pass ends in the middle of waits for its end in the next pass, so the
// prompt neither shows half of it nor gets a colour inserted into it.
void server_line_filter::end_server_text() {
  const size_t keep = incomplete_tail(pending_);
  std::string tail = pending_.substr(keep);
  pending_.resize(keep);
  if (!pending_.empty()) {
    if (hook_ && hook_->wants_lines()) {
      judge_line(true);
    } else {
      pass_pending();
    }
  }
  pending_ = std::move(tail);
  flush_out();
  server_text_ = false;
}

void server_line_filter::write_ansi_text(const char* bytes, int length) {
  if (!bytes || length <= 0) return;
  if (server_text_ && !in_hook_ && hook_ && hook_->wants_lines()) {
    split(bytes, size_t(length));
    return;
  }
  std::string copy(bytes, size_t(length));
  pass([copy](output_display& o) { o.write_ansi_text(copy.data(), int(copy.size())); });
}

void server_line_filter::split(const char* bytes, size_t length) {
  while (length > 0) {
    const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', length));
    size_t take = newline ? size_t(newline - bytes) + 1 : length;
    pending_.append(bytes, take);
    bytes += take;
    length -= take;
    if (newline || pending_.size() >= line_limit) judge_line(false);
  }
}

void server_line_filter::judge_line(bool prompt) {
  plain_ = open_plain_;
  const size_t prefix = plain_.size();
  append_plain(pending_, plain_, nullptr);
  server_line_verdict verdict;
  in_hook_ = true;
  hook_->server_line(plain_, prompt, verdict);
  in_hook_ = false;
  // The hook may have let go of the filter's hook; the line is still shown as judged.
  show_line(verdict, prefix);
  if (out_.size() >= write_limit) flush_out();
  if (prompt) {
    if (!line_open_) open_shown_ = !verdict.gag;
    line_open_ = true;
    open_plain_ = plain_;
  } else {
    line_open_ = false;
    open_shown_ = false;
    open_plain_.clear();
  }
  pending_.clear();
  run_deferred();
}

void server_line_filter::show_line(const server_line_verdict& verdict, size_t prefix) {
  if (verdict.gag) {
    // The colour sequences still go on, so the lines after it start in the colour the server
    // meant; a line whose start is already on screen keeps its end.
    for (size_t i = 0; i < pending_.size();) {
      if (pending_[i] != escape) {
        ++i;
        continue;
      }
      size_t end = skip_sequence(pending_, i, [](int) {});
      out_.append(pending_, i, end - i);
      i = end;
    }
    if (line_open_ && open_shown_ && !pending_.empty() && pending_.back() == '\n') out_ += '\n';
    track_colours(pending_);
    return;
  }
  if (verdict.colours.empty()) {
    out_ += pending_;
    track_colours(pending_);
    return;
  }
  // Spans over the part not yet shown, in pending_'s bytes; an overlapping later span is left out.
  std::string scratch;
  raw_at_.clear();
  append_plain(pending_, scratch, &raw_at_);
  std::vector<std::pair<size_t, std::pair<size_t, const std::string*>>> spans;
  for (const auto& colour : verdict.colours) {
    size_t start = std::max(colour.start, prefix) - prefix;
    size_t end = std::min(colour.end, plain_.size());
    end = end > prefix ? end - prefix : 0;
    if (start >= end || start >= raw_at_.size()) continue;
    spans.push_back({raw_at_[start], {raw_at_[end - 1] + 1, &colour.colour}});
  }
  std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t at = 0;
  for (const auto& [start, rest] : spans) {
    const auto& [end, colour] = rest;
    if (start < at) continue;
    std::string on = colour_sequence(*colour);
    if (on.empty()) continue;
    std::string_view before(pending_.data() + at, start - at);
    out_.append(before);
    track_colours(before);
    out_ += on;
    std::string_view inside(pending_.data() + start, end - start);
    out_.append(inside);
    track_colours(inside);
    out_ += restore_sequence(state_);
    at = end;
  }
  std::string_view rest(pending_.data() + at, pending_.size() - at);
  out_.append(rest);
  track_colours(rest);
}

// Text the hook never saw (the hook went, or the client writes in the middle of a line): it goes
// on as it is, and the line it starts is judged whole when its end arrives.
void server_line_filter::pass_pending() {
  if (pending_.empty()) return;
  append_plain(pending_, open_plain_, nullptr);
  if (!line_open_) open_shown_ = true;
  line_open_ = true;
  out_ += pending_;
  track_colours(pending_);
  pending_.clear();
}

// A piece ends after its last line end when it has one, so each write (and its entry in the
// debug log) holds whole lines.
void server_line_filter::flush_out() {
  if (out_.empty()) return;
  std::string text = std::move(out_);
  out_.clear();
  for (size_t at = 0; at < text.size();) {
    size_t length = std::min(write_limit, text.size() - at);
    if (at + length < text.size()) {
      const size_t line_end = text.rfind('\n', at + length - 1);
      if (line_end != std::string::npos && line_end >= at) length = line_end + 1 - at;
    }
    inner_.write_ansi_text(text.data() + at, int(length));
    at += length;
  }
}

void server_line_filter::run_deferred() {
  if (deferred_.empty()) return;
  flush_out();
  auto calls = std::move(deferred_);
  deferred_.clear();
  for (auto& call : calls) call(inner_);
}

void server_line_filter::pass(std::function<void(output_display&)> call) {
  if (in_hook_) {
    deferred_.push_back(std::move(call));
    return;
  }
  pass_pending();
  flush_out();
  call(inner_);
}

void server_line_filter::write_text(const char* text) {
  std::string copy(text ? text : "");
  pass([copy](output_display& o) { o.write_text(copy.c_str()); });
}

void server_line_filter::set_ansi_codes(int bright, int color) {
  pass([bright, color](output_display& o) { o.set_ansi_codes(bright, color); });
}

void server_line_filter::reset_colors() {
  pass([](output_display& o) { o.reset_colors(); });
}

void server_line_filter::refresh_display() {
  pass([](output_display& o) { o.refresh_display(); });
}

void server_line_filter::follow_view() {
  pass([](output_display& o) { o.follow_view(); });
}

void server_line_filter::scroll_to_end() {
  pass([](output_display& o) { o.scroll_to_end(); });
}

void server_line_filter::set_top_line(int line) {
  pass([line](output_display& o) { o.set_top_line(line); });
}

void server_line_filter::suspend_updates() {
  pass([](output_display& o) { o.suspend_updates(); });
}

void server_line_filter::resume_updates() {
  pass([](output_display& o) { o.resume_updates(); });
}

void server_line_filter::clear_all() {
  pass([](output_display& o) { o.clear_all(); });
}

void server_line_filter::debug_fill() {
  pass([](output_display& o) { o.debug_fill(); });
}

void server_line_filter::set_linewrap(int enabled) {
  pass([enabled](output_display& o) { o.set_linewrap(enabled); });
}

void server_line_filter::parse_colorflash(const char* arguments) {
  std::string copy(arguments ? arguments : "");
  pass([copy](output_display& o) { o.parse_colorflash(copy.c_str()); });
}

void server_line_filter::flash_border() {
  pass([](output_display& o) { o.flash_border(); });
}
