/*
 * Decides from each close whether another attempt follows and how long to wait, keeping the series
 * in three fields. connection_closed() starts or continues a series, authenticated() marks the
 * running attempt as a success, next_delay_ms() counts one attempt per call and doubles the wait,
 * and cancel() clears all three.
 */
#include "client/connection/reconnect_policy.h"

#include <cstring>

#include "core/log.h"

// Matching is by substring, so a prefixed reason still matches; the rejected texts are checked
// first, so a text holding both kinds counts as rejected.
close_cause classify_attempt_failure(const char* failure_text) {
  if (!failure_text) return close_cause::dropped;
  // The channel's own texts; a prefixed reason comes before them.
  static const char* const rejected[] = {"Client Credentials Rejected"};
  static const char* const unverified[] = {"Bad Server Public Key", "Bad Server Nonce", "Invalid Login",
                                           "certificate verify failed"};
  for (const char* text : rejected)
    if (std::strstr(failure_text, text)) return close_cause::rejected;
  for (const char* text : unverified)
    if (std::strstr(failure_text, text)) return close_cause::verify_failed;
  return close_cause::dropped;
}

reconnect_policy::reconnect_policy(std::function<double()> random) : random_(std::move(random)) {}

void reconnect_policy::set_enabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) cancel();
}

void reconnect_policy::authenticated() {
  attempts_ = 0;
  attempt_authenticated_ = true;
}

bool reconnect_policy::connection_closed(close_cause cause, bool was_in_game) {
  bool again = false;
  if (enabled_ && cause == close_cause::dropped) {
    if (was_in_game) {
      again = true;
    } else if (in_series_ && !attempt_authenticated_) {
      again = true;
    }
  }
  if (debug_level > 1) {
    log_printf("reconnect_policy::connection_closed() - cause %d, in game %d, series %d: %s.\n",
               static_cast<int>(cause), was_in_game ? 1 : 0, in_series_ ? 1 : 0, again ? "try again" : "stop");
  }
  if (!again) {
    cancel();
    return false;
  }
  // A new series, or one whose last attempt authenticated, starts the backoff over; a failed
  // attempt keeps its count so the wait keeps growing.
  if (!in_series_ || attempt_authenticated_) attempts_ = 0;
  in_series_ = true;
  attempt_authenticated_ = false;
  return true;
}

int reconnect_policy::next_delay_ms() {
  int delay = first_delay_ms;
  // Doubling stops once the cap is reached: with attempts_ at 4 the delay is 32000, at 5 it
  // reaches 64000 and is cut to 60000.
  for (int i = 0; i < attempts_ && delay < longest_delay_ms; ++i) delay *= 2;
  if (delay > longest_delay_ms) delay = longest_delay_ms;
  ++attempts_;
  double r = random_ ? random_() : 0.0;
  // A NaN or out-of-range value gives no jitter; r 0.5 on a 2000 delay gives 2000 - 250 = 1750.
  if (!(r >= 0.0 && r < 1.0)) r = 0.0;
  return delay - static_cast<int>(r * (delay / 4));
}

void reconnect_policy::cancel() {
  in_series_ = false;
  attempt_authenticated_ = false;
  attempts_ = 0;
}
