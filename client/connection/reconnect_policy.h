// reconnect_policy: when a dropped game connection is tried again and how long to wait first.
// A connection that drops while the player is in the game starts a series of attempts spaced
// 2, 4, 8 ... seconds apart, capped at a minute and shortened by a random part of up to a quarter
// so that many clients dropped together by one server restart do not all return in the same
// second. A series ends when an attempt authenticates, when the player cancels or connects by
// hand, and at once for closes the player asked for or that trying again cannot mend.
#pragma once

#include <functional>

// Why a connection ended, as far as trying again is concerned.
enum class close_cause {
  dropped,        // network error, server restart or shutdown, keepalive timeout
  user_asked,     // "//disconnect", the Disconnect menu entry, a connect typed over a pending retry
  quit,           // "quit" (the server logged the character off), "//quit", program exit
  rejected,       // the server refused the client's credentials or the login
  verify_failed,  // the server could not prove who it is
};

// The cause behind a failed attempt's text: the RPC channel's failure texts (which may carry a
// "reason - " prefix) and the TLS handshake's "certificate verify failed: ...". Credentials the
// server refused and a server that failed its proof are final; anything else is treated as a
// dropped connection.
close_cause classify_attempt_failure(const char* failure_text);

class reconnect_policy {
 public:
  static constexpr int first_delay_ms = 2000;
  static constexpr int longest_delay_ms = 60000;

  // random() returns a value in [0, 1); tests pass a fixed sequence.
  explicit reconnect_policy(std::function<double()> random);

  void set_enabled(bool enabled);
  bool enabled() const { return enabled_; }

  // A connection authenticated: the next series starts again from the first delay, and this
  // connection is no longer one of a series' failed attempts.
  void authenticated();
  // A connection ended. was_in_game tells whether the player was in the game (playing or creating
  // a character) when it did. True when another attempt is to be scheduled: for a dropped
  // connection of a player in the game, or an attempt of a running series that never
  // authenticated. A connection that authenticated and then closed before the player reached the
  // game (a refused login, a login timeout) ends the series.
  bool connection_closed(close_cause cause, bool was_in_game);
  // The wait before the next attempt; each call counts one attempt.
  int next_delay_ms();
  // The player cancelled, connected by hand or left: no attempt follows until a new drop.
  void cancel();

  bool in_series() const { return in_series_; }
  int attempts() const { return attempts_; }

 private:
  std::function<double()> random_;
  bool enabled_ = true;
  bool in_series_ = false;
  bool attempt_authenticated_ = false;
  int attempts_ = 0;
};
