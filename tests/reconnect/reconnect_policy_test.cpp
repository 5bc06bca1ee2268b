// When a closed connection is tried again and how long the client waits first.
#include <gtest/gtest.h>

#include <vector>

#include "client/connection/reconnect_policy.h"

namespace {

// Builds a policy whose random source always returns the given value, so the jitter on each delay
// is known in advance; 0.0 gives the bare delay.
reconnect_policy fixed(double value) {
  return reconnect_policy([value] { return value; });
}

// Delays exist only after connection_closed has started a series, and each next_delay_ms call
// moves to the next attempt. Starting at 2000, the delay doubles each call until 64000 would pass
// the 60000 cap, so from the sixth call on it stays at 60000.
TEST(ReconnectPolicy, DelaysDoubleFromTwoSecondsAndStopAtAMinute) {
  reconnect_policy policy = fixed(0.0);
  ASSERT_TRUE(policy.connection_closed(close_cause::dropped, true));
  std::vector<int> delays;
  for (int i = 0; i < 9; ++i) delays.push_back(policy.next_delay_ms());
  EXPECT_EQ(delays, (std::vector<int>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000, 60000}));
}

// The delay is the base times (1 - random / 4). With 0.5 the first delay is 2000 × 0.875 = 1750.
// With 0.999 it is 2000 × 0.75025 = 1500.5, which comes out as 1501, and on the capped ninth
// attempt it is 60000 × 0.75025 = 45015. Values such as -1.0 and 7.0 give the bare delay.
TEST(ReconnectPolicy, JitterShortensByUpToAQuarterAndNeverPassesTheCap) {
  struct {
    double random;
    int attempt;
    int expected;
  } cases[] = {
      {0.5, 0, 1750}, {0.999, 0, 1501}, {0.5, 1, 3500}, {0.999, 8, 45015}, {0.5, 8, 52500},
      // A broken random source gives no jitter rather than a negative or huge wait.
      {-1.0, 0, 2000}, {7.0, 2, 8000},
  };
  for (const auto& c : cases) {
    reconnect_policy policy = fixed(c.random);
    policy.connection_closed(close_cause::dropped, true);
    // Earlier calls are made only to move the series to the wanted attempt's base delay.
    for (int i = 0; i < c.attempt; ++i) policy.next_delay_ms();
    int delay = policy.next_delay_ms();
    EXPECT_EQ(delay, c.expected) << "random " << c.random << " attempt " << c.attempt;
    EXPECT_LE(delay, reconnect_policy::longest_delay_ms);
  }
}

// A series begins only for a drop while in the game. Each other listed cause, in the game or not,
// returns false and leaves in_series false.
TEST(ReconnectPolicy, OnlyADroppedGameSessionStartsASeries) {
  struct {
    close_cause cause;
    bool in_game;
    bool again;
  } cases[] = {
      {close_cause::dropped, true, true},        {close_cause::dropped, false, false},
      {close_cause::user_asked, true, false},    {close_cause::quit, true, false},
      {close_cause::rejected, true, false},      {close_cause::verify_failed, true, false},
      {close_cause::rejected, false, false},     {close_cause::verify_failed, false, false},
  };
  for (const auto& c : cases) {
    reconnect_policy policy = fixed(0.0);
    EXPECT_EQ(policy.connection_closed(c.cause, c.in_game), c.again)
        << "cause " << static_cast<int>(c.cause) << " in game " << c.in_game;
    EXPECT_EQ(policy.in_series(), c.again);
  }
}

// Once a series runs, a drop outside the game (an attempt that failed before it authenticated)
// carries it on, and the delay keeps doubling. verify_failed ends it, after which even such a drop
// starts nothing.
TEST(ReconnectPolicy, FailedAttemptsGoOnWithTheSeriesAndItsGrowingDelay) {
  reconnect_policy policy = fixed(0.0);
  ASSERT_TRUE(policy.connection_closed(close_cause::dropped, true));
  EXPECT_EQ(policy.next_delay_ms(), 2000);
  // The server is still down: the attempt fails before it authenticates.
  ASSERT_TRUE(policy.connection_closed(close_cause::dropped, false));
  EXPECT_EQ(policy.next_delay_ms(), 4000);
  ASSERT_TRUE(policy.connection_closed(close_cause::dropped, false));
  EXPECT_EQ(policy.next_delay_ms(), 8000);
  // An attempt that reaches a server that cannot prove itself ends the series.
  EXPECT_FALSE(policy.connection_closed(close_cause::verify_failed, false));
  EXPECT_FALSE(policy.in_series());
  EXPECT_FALSE(policy.connection_closed(close_cause::dropped, false));
}

// After authenticated(), a drop outside the game, such as a refused login, ends the series. A drop
// back in the game starts a fresh series, so the delay returns to 2000 instead of going on from
// the doubled value.
TEST(ReconnectPolicy, AnAuthenticatedAttemptEndsTheSeriesUnlessThePlayerGetsBackIn) {
  reconnect_policy policy = fixed(0.0);
  policy.connection_closed(close_cause::dropped, true);
  policy.next_delay_ms();
  policy.next_delay_ms();
  policy.authenticated();
  // Closed at the login prompt (a refused login or a login timeout): no retry.
  EXPECT_FALSE(policy.connection_closed(close_cause::dropped, false));

  // Logged in again and dropped again: a new series from the first delay.
  policy.connection_closed(close_cause::dropped, true);
  policy.next_delay_ms();
  policy.next_delay_ms();
  policy.authenticated();
  ASSERT_TRUE(policy.connection_closed(close_cause::dropped, true));
  EXPECT_EQ(policy.next_delay_ms(), 2000);
}

// cancel() ends the series, so a later drop outside the game is not retried. set_enabled(false)
// refuses even a drop in the game and also ends a running series; enabling again lets a drop in
// the game start one.
TEST(ReconnectPolicy, CancelAndTheSettingStopIt) {
  reconnect_policy policy = fixed(0.0);
  policy.connection_closed(close_cause::dropped, true);
  policy.next_delay_ms();
  policy.cancel();
  EXPECT_FALSE(policy.in_series());
  EXPECT_FALSE(policy.connection_closed(close_cause::dropped, false));

  policy.set_enabled(false);
  EXPECT_FALSE(policy.connection_closed(close_cause::dropped, true));
  policy.set_enabled(true);
  EXPECT_TRUE(policy.connection_closed(close_cause::dropped, true));
  policy.set_enabled(false);
  EXPECT_FALSE(policy.in_series());
}

// The credentials-rejected text gives rejected. Texts naming a bad server key, a bad server nonce,
// an invalid login or a failed certificate check give verify_failed, even inside a longer message.
// Anything else, empty and null text included, counts as a drop that may be retried.
TEST(ReconnectPolicy, AttemptFailureTexts) {
  struct {
    const char* text;
    close_cause cause;
  } cases[] = {
      {"Client Credentials Rejected", close_cause::rejected},
      {"Bad Server Public Key", close_cause::verify_failed},
      {"Bad Server Nonce", close_cause::verify_failed},
      {"Invalid Login", close_cause::verify_failed},
      {"handshake timeout - Bad Server Public Key", close_cause::verify_failed},
      {"certificate verify failed: self-signed certificate", close_cause::verify_failed},
      {"connection start timed out", close_cause::dropped},
      {"Peer Requested Close", close_cause::dropped},
      {"Protocol Error", close_cause::dropped},
      {"", close_cause::dropped},
      {nullptr, close_cause::dropped},
  };
  for (const auto& c : cases) {
    // A null text cannot be streamed, so the message prints "(null)" in its place.
    EXPECT_EQ(classify_attempt_failure(c.text), c.cause) << (c.text ? c.text : "(null)");
  }
}

}  // namespace
