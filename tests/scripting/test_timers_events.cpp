/*
 * Checks timers driven by the millisecond clock passed to run_timers, and events sent through the
 * fire_* calls to handlers registered with on(). Lua gives timer periods in seconds. The host
 * functions scripts call, such as send, echo, speak, sound and print, are checked against the
 * recording host.
 */
#include "recording_host.h"

namespace {

using timer_test = engine_test;

TEST_F(timer_test, SingleAndRepeatingTimersFollowTheGivenClock) {
  // The first tick sets the clock to 1000, and timers made after it count from there: rep is due
  // at 1200, once at 1500 and "say tick" at 2000.
  engine.run_timers(1000);
  lua(R"(log = {}
         once = timer(0.5, function() log[#log + 1] = "once" end)
         rep = timer(0.2, function() log[#log + 1] = "rep" end, true)
         timer(1, "say tick"))");
  engine.run_timers(1199);
  EXPECT_EQ(lua("return #log"), "0");
  engine.run_timers(1200);
  EXPECT_EQ(lua("return table.concat(log, ',')"), "rep");
  engine.run_timers(1500);  // rep due at 1400 (late: fires once) and once at 1500
  EXPECT_EQ(lua("return table.concat(log, ',')"), "rep,rep,once");
  engine.run_timers(1700);
  EXPECT_EQ(lua("return table.concat(log, ',')"), "rep,rep,once,rep");
  engine.run_timers(2000);
  // The text action of the one-shot timer goes to the host as a command.
  EXPECT_EQ(host.commands, (strings{"say tick"}));
  EXPECT_EQ(engine.timer_count(), 1u);  // the single ones are gone
}

TEST_F(timer_test, TimerMadeBeforeTheFirstTickCountsFromIt) {
  lua(R"(fired = false timer(1, function() fired = true end))");
  // The timer was made before any tick, so its second starts at this first tick, 5,000,000; it
  // fires at 5,001,000, not at once.
  engine.run_timers(5'000'000);
  EXPECT_EQ(lua("return fired"), "false");
  engine.run_timers(5'001'000);
  EXPECT_EQ(lua("return fired"), "true");
}

TEST_F(timer_test, ShortestPeriodIsOneTickAndDisableEnableRemove) {
  engine.run_timers(0);
  // A period of 0 is raised to the shortest period, so the ticks at 10 and 20 fire it only once.
  lua(R"(n = 0 t = timer(0, function() n = n + 1 end, true))");
  engine.run_timers(10);
  engine.run_timers(20);
  EXPECT_EQ(lua("return n"), "1");
  lua("disable(t)");
  engine.run_timers(100);
  EXPECT_EQ(lua("return n"), "1");
  lua("enable(t)");  // counts a full period from the last tick
  engine.run_timers(110);
  engine.run_timers(120);
  EXPECT_EQ(lua("return n"), "2");
  lua("remove(t)");
  engine.run_timers(200);
  EXPECT_EQ(lua("return n"), "2");
  EXPECT_EQ(engine.timer_count(), 0u);
}

TEST_F(timer_test, TypedEventsReachTheirHandlers) {
  // vitals arrive as a table whose six values are hp, max_hp, mana, max_mana, moves and max_moves,
  // in the order passed to fire_vitals.
  lua(R"(log = {}
         on("login", function(name) log[#log + 1] = "login " .. name end)
         on("disconnect", function() log[#log + 1] = "gone" end)
         on("vitals", function(v) log[#log + 1] = v.hp .. "/" .. v.max_hp .. " " .. v.mana .. "/" .. v.max_mana
                                                   .. " " .. v.moves .. "/" .. v.max_moves end)
         on("channel", function(ch, text) log[#log + 1] = ch .. ": " .. text end)
         h = on("kv", function(k, v) log[#log + 1] = k .. "=" .. v end))");
  engine.fire_login("Aldric");
  engine.fire_vitals({10, 20, 30, 40, 50, 60});
  engine.fire_channel("ooc", "hello");
  engine.fire_kv("zone", "forest");
  lua("remove(h)");
  // The kv handler was removed through its id, so "town" is never logged.
  engine.fire_kv("zone", "town");
  engine.fire_disconnect();
  EXPECT_EQ(lua("return table.concat(log, ';')"), "login Aldric;10/20 30/40 50/60;ooc: hello;zone=forest;gone");
  // An unknown event name is a script error.
  engine.run_line(R"(on("sneeze", function() end))");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("unknown event 'sneeze'"), std::string::npos);
}

TEST_F(timer_test, HostFunctionsReachTheHost) {
  // print joins its arguments with tabs and goes to the host's echo. Escape sequences reach the
  // host unchanged.
  lua(R"(send("raw") echo("\27[31mred\27[0m") speak("hi") sound("bell") print("a", 1, nil))");
  EXPECT_EQ(host.sent, (strings{"raw"}));
  EXPECT_EQ(host.echoed, (strings{"\x1b[31mred\x1b[0m", "a\t1\tnil"}));
  EXPECT_EQ(host.spoken, (strings{"hi"}));
  EXPECT_EQ(host.sounds, (strings{"bell"}));
}

}  // namespace
