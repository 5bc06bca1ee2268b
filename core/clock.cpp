#include "core/clock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/string_buffer.h"

namespace {

int64_t system_calendar_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

uint32_t system_tick_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

krel_clock_sources sources{system_calendar_seconds, system_tick_ms};

// Shared by the main thread and worker threads without a lock: a lost update only shifts the
// 5 ms slew. Relaxed atomics keep that race well-defined at no cost.
struct clock_state {
  std::atomic<bool> started{false};
  std::atomic<int64_t> offset{0};
  std::atomic<uint32_t> last_tick{0};
  std::atomic<int64_t> last_value{0};

  void clear() {
    started.store(false, std::memory_order_relaxed);
    offset.store(0, std::memory_order_relaxed);
    last_tick.store(0, std::memory_order_relaxed);
    last_value.store(0, std::memory_order_relaxed);
  }
} state;

}  // namespace

krel_loop_clock loop_clock;

void clock_set_sources(const krel_clock_sources& replacement) {
  sources = replacement;
  state.clear();
}

void clock_reset_for_test() { clock_set_sources({system_calendar_seconds, system_tick_ms}); }

int64_t now_ms() {
  constexpr auto relaxed = std::memory_order_relaxed;
  int64_t calendar = sources.calendar_seconds();
  uint32_t tick = sources.tick_ms();
  int64_t offset;
  if (!state.started.load(relaxed)) {
    offset = calendar * 1000 - static_cast<int64_t>(tick) + 500;
    state.last_tick.store(tick, relaxed);
    state.started.store(true, relaxed);
  } else {
    offset = state.offset.load(relaxed);
  }
  // The 32-bit tick counter wraps after about 49.7 days.
  if (tick < 2000000000u && state.last_tick.load(relaxed) > 2000000000u) offset += int64_t{1} << 32;
  state.last_tick.store(tick, relaxed);
  int64_t value = static_cast<int64_t>(tick) + offset;
  // Pull toward calendar time by at most 5 ms per call, so a clock change is followed gently.
  if (value / 1000 < calendar) {
    offset += 5;
    value += 5;
  } else if (value / 1000 > calendar) {
    offset -= 5;
    value -= 5;
  }
  state.offset.store(offset, relaxed);
  int64_t last = state.last_value.load(relaxed);
  if (value < last) return last;
  state.last_value.store(value, relaxed);
  return value;
}

uint32_t clock_tick_ms() { return sources.tick_ms(); }

void sleep_ms(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short; carry on with what is left.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void format_ctime(int64_t seconds, krel_string_buffer& buffer) {
  time_t value = static_cast<time_t>(seconds);
  char text[64];
  struct tm local {};
  // ctime_r writes up to 26 bytes for four-digit years but has no bound beyond that, so convert
  // first and refuse years it cannot print.
  if (!localtime_r(&value, &local) || local.tm_year < -1900 || local.tm_year > 9999 - 1900 ||
      !asctime_r(&local, text)) {
    buffer.append("ctime_s() failed");
    return;
  }
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') text[--length] = 0;
  buffer.append(text, length);
}

int64_t now_seconds() { return now_ms() / 1000; }
int64_t now_us() { return now_ms() * 1000; }

void update_loop_clock() {
  int64_t ms = now_ms();
  loop_clock.seconds = ms / 1000;
  loop_clock.microseconds = ms * 1000;
}
