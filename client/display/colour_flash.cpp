// Timed background colour fades of the scrollback ("//colorflash" and the server's event).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/display/textctrl_model.h"
#include "core/log.h"

namespace {

// Flashes run side by side and the server may start one with every event; past this many the
// oldest gives way (it would be hidden under the newer ones anyway).
constexpr size_t max_running_flashes = 16;

// Splits on spaces and tabs only and drops empty words. A null text gives no words, so the
// duration check below fails.
std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// An optional sign, then a digit.
bool read_duration(const std::vector<std::string>& words, size_t index, int* value) {
  if (index >= words.size()) return false;
  const char* p = words[index].c_str();
  const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
  if (!std::isdigit((unsigned char)*digits)) return false;
  // Only the character after an optional sign must be a digit, so strtol stops at the first
  // non-digit ("12ms" reads as 12). The result is clamped to ±1000000 before it narrows to int.
  long v = std::strtol(p, nullptr, 10);
  *value = int(std::clamp<long>(v, -1000000, 1000000));
  return true;
}

}  // namespace

// Words are start colour, first target, first duration, then optional target and duration pairs.
// For example, "000000 ff0000 10 00ff00 5" makes two segments and a total of (10+1)+(5+1) = 17
// steps.
void krel_textctrl_model::parse_colorflash(const char* arguments) {
  std::vector<std::string> words = words_of(arguments);
  auto colour_at = [&](size_t i) { return GetColorFromHexString(i < words.size() ? words[i].c_str() : ""); };
  int duration = 0;
  if (!read_duration(words, 2, &duration)) {
    if (debug_level > 1) log_printf("Warning in krel_textctrl::parse_colorflash() - bad duration.\n");
    return;
  }
  colour_flash flash;
  flash.start = colour_at(0);
  flash.segments.push_back({colour_at(1), duration});
  int total = duration + 1;
  for (size_t i = 3; i < words.size(); i += 2) {
    krel_rgb target = colour_at(i);
    int next = 0;
    // A bad duration ends the pairs, and the segments read so far are kept.
    if (!read_duration(words, i + 1, &next)) {
      if (debug_level > 1) log_printf("Warning in krel_textctrl::parse_colorflash() - bad subsequent duration.\n");
      break;
    }
    flash.segments.push_back({target, next});
    total += next + 1;
  }
  // This is measured before the insert, so only a flash that starts while none run asks for the
  // timer.
  bool running = !flashes_.empty();
  // The newest flash goes first, so pop_back drops the oldest.
  flashes_.insert(flashes_.begin(), flash);
  if (flashes_.size() > max_running_flashes) {
    if (debug_level > 1) log_printf("Warning in krel_textctrl::parse_colorflash() - too many flashes, oldest dropped.\n");
    flashes_.pop_back();
  }
  flash_step_total_ = total;
  // Showing the first colour at once already advances every flash by one step.
  background_ = flash_colour_step();
  full_repaint_ = true;
  repaint();
  if (!running && listener_) listener_->flash_timer_wanted();
}

// Each flash blends linearly, (start*(d-k) + target*k) / d; start 0, target 200, d 10 and k 5 give
// 100. Flashes are merged channel by channel by maximum. With none left, base_background is
// returned.
krel_rgb krel_textctrl_model::flash_colour_step() {
  krel_rgb result;
  bool any = false;
  for (size_t i = 0; i < flashes_.size();) {
    colour_flash& f = flashes_[i];
    // The finished flash is erased and the loop ends, so flashes after it are neither blended nor
    // advanced in this step.
    if (f.segment >= f.segments.size()) {
      flashes_.erase(flashes_.begin() + long(i));
      break;
    }
    const flash_segment& seg = f.segments[f.segment];
    const int d = seg.duration, k = f.elapsed, divisor = std::max(d, 1);
    krel_rgb c((f.start.red * (d - k) + seg.target.red * k) / divisor,
               (f.start.green * (d - k) + seg.target.green * k) / divisor,
               (f.start.blue * (d - k) + seg.target.blue * k) / divisor);
    // k runs from 0 to d, so a segment lasts d+1 steps, the same d+1 counted into total.
    if (k < d) {
      f.elapsed++;
    } else {
      f.start = seg.target;
      f.segment++;
      f.elapsed = 0;
    }
    if (any) result = krel_rgb(std::max(result.red, c.red), std::max(result.green, c.green), std::max(result.blue, c.blue));
    else result = c;
    any = true;
    ++i;
  }
  return any ? result : base_background;
}

// The result tells whether any flash remains after this step.
bool krel_textctrl_model::flash_step() {
  background_ = flash_colour_step();
  full_repaint_ = true;
  repaint();
  return !flashes_.empty();
}
