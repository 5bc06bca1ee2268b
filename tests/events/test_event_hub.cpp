/*
 * Exercises the typed event hub: handlers subscribed per event type get each published event in
 * subscription order, and a token's lifetime is the subscription's. The tests pin down the
 * re-entrant rules: an unsubscribe during delivery takes effect at once, a subscribe waits for the
 * next event, and a nested publish finishes before the outer one goes on. They also check tokens
 * that outlive their hub and the level-3 trace for unserved events. Command words are covered too:
 * they match in any case but only whole, and stay apart from events of the same name.
 */
#include "client/events/event_hub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

// event_name is the name the trace prints for an event nobody serves, as the level-3 test shows.
struct number_event {
  static constexpr const char* event_name = "number";
  int value = 0;
};
struct word_event {
  static constexpr const char* event_name = "word";
  const char* text = "";
};

using journal = std::vector<std::string>;

TEST(event_hub, delivers_in_subscription_order_and_only_to_its_type) {
  event_hub hub;
  journal seen;
  auto a = hub.subscribe<number_event>([&](const number_event& e) { seen.push_back("a" + std::to_string(e.value)); });
  auto w = hub.subscribe<word_event>([&](const word_event& e) { seen.push_back(std::string("w:") + e.text); });
  auto b = hub.subscribe<number_event>([&](const number_event& e) { seen.push_back("b" + std::to_string(e.value)); });
  // Handlers of one type run in subscription order, and the word handler between them never sees a
  // number event.
  hub.publish(number_event{1});
  hub.publish(word_event{"north"});
  hub.publish(number_event{2});
  EXPECT_EQ(seen, (journal{"a1", "b1", "w:north", "a2", "b2"}));
}

TEST(event_hub, a_dropped_token_is_never_called_again) {
  event_hub hub;
  int calls = 0;
  {
    // The subscription lasts as long as the token: leaving the block unsubscribes it, and the hub
    // then reports no subscribers.
    auto token = hub.subscribe<number_event>([&](const number_event&) { ++calls; });
    hub.publish(number_event{});
    EXPECT_TRUE(token.active());
  }
  hub.publish(number_event{});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(hub.has_subscribers<number_event>());

  // A moved token carries the subscription; the moved-from one unsubscribes nothing.
  auto first = hub.subscribe<number_event>([&](const number_event&) { ++calls; });
  // Moving transfers the subscription, so resetting the emptied token removes nothing, while
  // resetting the new one does.
  event_hub::subscription second = std::move(first);
  first.reset();
  hub.publish(number_event{});
  EXPECT_EQ(calls, 2);
  second.reset();
  hub.publish(number_event{});
  EXPECT_EQ(calls, 2);
}

TEST(event_hub, unsubscribing_during_delivery_stops_later_handlers_at_once) {
  event_hub hub;
  journal seen;
  event_hub::subscription first, second;
  // The first handler resets the second's token and its own, so the second is skipped in this same
  // delivery, the third still runs, and the next publish reaches only the third.
  first = hub.subscribe<number_event>([&](const number_event&) {
    seen.push_back("first");
    second.reset();
    first.reset();  // its own token too
  });
  second = hub.subscribe<number_event>([&](const number_event&) { seen.push_back("second"); });
  auto third = hub.subscribe<number_event>([&](const number_event&) { seen.push_back("third"); });
  hub.publish(number_event{});
  hub.publish(number_event{});
  EXPECT_EQ(seen, (journal{"first", "third", "third"}));
}

TEST(event_hub, a_handler_subscribed_during_delivery_starts_with_the_next_event) {
  event_hub hub;
  journal seen;
  std::vector<event_hub::subscription> added;
  auto outer = hub.subscribe<number_event>([&](const number_event& e) {
    seen.push_back("outer" + std::to_string(e.value));
    // The guard subscribes only once; the new handler misses event 1, which was being delivered,
    // and gets event 2 after outer.
    if (added.empty())
      added.push_back(hub.subscribe<number_event>(
          [&](const number_event& inner) { seen.push_back("added" + std::to_string(inner.value)); }));
  });
  hub.publish(number_event{1});
  hub.publish(number_event{2});
  EXPECT_EQ(seen, (journal{"outer1", "outer2", "added2"}));
}

TEST(event_hub, a_handler_that_publishes_has_its_event_delivered_before_the_outer_one_goes_on) {
  event_hub hub;
  journal seen;
  auto a = hub.subscribe<number_event>([&](const number_event& e) {
    seen.push_back("a" + std::to_string(e.value));
    // The word event is delivered in full before b sees event 1.
    if (e.value == 1) hub.publish(word_event{"nested"});
  });
  auto w = hub.subscribe<word_event>([&](const word_event& e) { seen.push_back(e.text); });
  auto b = hub.subscribe<number_event>([&](const number_event& e) { seen.push_back("b" + std::to_string(e.value)); });
  hub.publish(number_event{1});
  EXPECT_EQ(seen, (journal{"a1", "nested", "b1"}));

  // The same type from inside its own handler: depth first, then the outer delivery finishes.
  seen.clear();
  // w was subscribed earlier, so it logs 'outer' first; this handler then publishes 'inner', which
  // w logs before the outer delivery returns.
  auto again = hub.subscribe<word_event>([&](const word_event& e) {
    if (std::string(e.text) == "outer") hub.publish(word_event{"inner"});
  });
  hub.publish(word_event{"outer"});
  EXPECT_EQ(seen, (journal{"outer", "inner"}));
}

TEST(event_hub, tokens_outlive_their_hub_and_hubs_do_not_share_subscribers) {
  int calls = 0;
  event_hub::subscription token;
  {
    // The hub is destroyed at the end of the block while the token lives on; the token then
    // reports inactive and resetting it has nothing to remove. A second hub's publish never
    // reaches this hub's handler.
    auto hub = std::make_unique<event_hub>();
    token = hub->subscribe<number_event>([&](const number_event&) { ++calls; });
    event_hub other;
    other.publish(number_event{});
    EXPECT_EQ(calls, 0);
    hub->publish(number_event{});
  }
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(token.active());
  token.reset();  // nothing left to unsubscribe from
}

TEST(event_hub, an_event_nobody_serves_is_traced_at_level_3_only) {
  log_capture log;
  event_hub hub;
  // debug_level is the global trace level: below 3 an unserved event logs nothing, at 3 it names
  // the event, and once a handler exists nothing is logged.
  debug_level = 2;
  hub.publish(word_event{"lost"});
  EXPECT_EQ(log.text(), "");
  debug_level = 3;
  hub.publish(number_event{});
  EXPECT_EQ(log.text(), "event_hub: no subscriber for event 'number'.\n");
  log.clear();
  auto token = hub.subscribe<number_event>([](const number_event&) {});
  hub.publish(number_event{});
  EXPECT_EQ(log.text(), "");
}

// Configuration command words: the part that serves a word registers it; the dispatch runs the
// word the server sent and says when nobody serves it.
TEST(event_hub, a_command_word_reaches_its_handler_until_the_token_goes) {
  event_hub hub;
  journal seen;
  // Each word gets a handler and a token; the action text is passed on as given, spaces included.
  auto map = hub.serve_command_word("automap", [&](const char* action) { seen.push_back(std::string("map:") + action); });
  auto hints = hub.serve_command_word("hint_buttons", [&](const char* action) { seen.push_back(std::string("hints:") + action); });
  EXPECT_TRUE(hub.run_command_word("automap", "flash"));
  // Case is ignored, but a prefix, a longer word, an unknown word or an empty word is not served
  // and returns false.
  EXPECT_TRUE(hub.run_command_word("AutoMap", "enable"));  // the server's words match in any case
  EXPECT_TRUE(hub.run_command_word("hint_buttons", "disable now"));
  EXPECT_FALSE(hub.run_command_word("auto", "flash"));  // whole words only
  EXPECT_FALSE(hub.run_command_word("automaps", "flash"));
  EXPECT_FALSE(hub.run_command_word("sky_bar", "enable"));
  EXPECT_FALSE(hub.run_command_word("", "enable"));
  EXPECT_EQ(seen, (journal{"map:flash", "map:enable", "hints:disable now"}));

  seen.clear();
  // Resetting one token unserves its word while the other word stays served.
  map.reset();
  EXPECT_FALSE(hub.run_command_word("automap", "flash"));
  EXPECT_TRUE(hub.run_command_word("hint_buttons", "flash"));
  EXPECT_EQ(seen, journal{"hints:flash"});

  // Served again by a part attached later (a character switch rebuilds nothing, but a new
  // window would): the word works once more.
  auto again = hub.serve_command_word("AUTOMAP", [&](const char* action) { seen.push_back(std::string("again:") + action); });
  // A new registration, written in another case, serves the word again.
  EXPECT_TRUE(hub.run_command_word("automap", "disable"));
  EXPECT_EQ(seen.back(), "again:disable");
}

TEST(event_hub, a_command_word_and_an_event_of_the_same_name_stay_apart) {
  event_hub hub;
  int words = 0, events = 0;
  // A command word and an event type both named 'word' each reach only their own handler.
  auto w = hub.serve_command_word("word", [&](const char*) { ++words; });
  auto e = hub.subscribe<word_event>([&](const word_event&) { ++events; });
  hub.publish(word_event{"x"});
  EXPECT_TRUE(hub.run_command_word("word", "flash"));
  EXPECT_EQ(words, 1);
  EXPECT_EQ(events, 1);
  // A handler may drop its own word while it runs, like any subscriber.
  event_hub::subscription self;
  // Like a subscriber, the handler may reset its own token while it runs, and the second call then
  // finds no handler.
  self = hub.serve_command_word("once", [&](const char*) {
    ++words;
    self.reset();
  });
  EXPECT_TRUE(hub.run_command_word("once", "x"));
  EXPECT_FALSE(hub.run_command_word("once", "x"));
  EXPECT_EQ(words, 2);
}

}  // namespace
