/*
 * Drives game_session objects through a game_engine loaded with the demo world and checks, as
 * strings, what each session sends to a recording_output. In rpc style that means separate calls
 * such as "kv:", "echo:" and "hpbar:", plus text with in-band ";s...;" tags. In text style there
 * are only text and echo calls. The fixture starts the engine with cheap password hashing, a fixed
 * random seed and a scratch data directory. Its helpers feed whole lines, run character creation
 * or login, and advance the engine one tick per second. Tests follow the order a player needs:
 * name, confirmation, password twice, then game commands, with ticks driving combat, regeneration,
 * clock and weather.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "recording_output.h"
#include "server/game_engine.h"
#include "server/game_session.h"

using namespace world;

namespace {

class SessionTest : public ::testing::Test {
 protected:
  // A 120-second login timeout keeps the timer out of the way of every test that does not restart
  // the engine; LoginTimeout calls start_engine again with 5.
  void SetUp() override { start_engine(120); }

  // Replaces any running engine, so a test can restart with other settings. The fixed seed 42
  // keeps the engine's random choices the same on every run, and 1000 hash iterations keep account
  // creation quick; the accounts file later records that count as "pbkdf2-sha256 1000".
  void start_engine(int login_timeout) {
    engine = std::make_unique<game_engine>();
    engine_config config;
    config.world_path = BRINDLEMARK_WORLD_FILE;
    config.data_dir = dir.path;
    config.hash_iterations = 1000;
    config.random_seed = 42;
    config.login_timeout_seconds = login_timeout;
    std::string error;
    ASSERT_EQ(engine->start(config, error), 1) << error;
  }

  // receive is given raw input and splits it on line feeds, as the 60-line burst in
  // UntrustedInputIsLimited shows, so each call of this helper is exactly one complete line.
  static void send(game_session& s, const std::string& line) { s.receive(line + "\n"); }

  // Runs a new character through creation; the session is playing afterwards.
  std::unique_ptr<game_session> create(recording_output& out, const std::string& name, const std::string& password,
                                       output_style style = output_style::rpc) {
    // Answers the prompts in their order: the name, "y" to confirm it, then the password twice.
    // The two passwords must match and must not be the name, or the session is left short of
    // playing.
    auto s = engine->open_session(out, style);
    send(*s, name);
    send(*s, "y");
    send(*s, password);
    send(*s, password);
    return s;
  }

  // Only for existing characters: it sends the name and one password and returns without checking
  // that the session reached playing, so callers assert that themselves.
  std::unique_ptr<game_session> login(recording_output& out, const std::string& name, const std::string& password) {
    auto s = engine->open_session(out, output_style::rpc);
    send(*s, name);
    send(*s, password);
    return s;
  }

  // Finds the first call containing prefix anywhere, not only at its start. It returns
  // out.calls.size() when no call does, so an ASSERT_LT against the size proves the call was
  // found.
  static size_t index_of(const recording_output& out, const std::string& prefix) {
    for (size_t i = 0; i < out.calls.size(); ++i)
      if (out.calls[i].find(prefix) != std::string::npos) return i;
    return out.calls.size();
  }

  // One engine tick stands for one second here; with a 5-second timeout, LoginTimeout closes on
  // the fifth tick.
  void tick(int seconds) {
    for (int i = 0; i < seconds; ++i) engine->tick();
  }

  // Declared before engine, so it is destroyed after it: the data directory still exists while the
  // engine is torn down.
  scratch_dir dir;
  std::unique_ptr<game_engine> engine;
};

}  // namespace

TEST_F(SessionTest, NewCharacterThenLoginWithRightAndWrongPassword) {
  recording_output out;
  auto s = engine->open_session(out, output_style::rpc);
  EXPECT_TRUE(out.text_has("By what name are you known? "));
  send(*s, "bob");
  EXPECT_TRUE(out.text_has("Did I get that right, Bob (y/n)? "));
  send(*s, "y");
  EXPECT_TRUE(out.has("kv:event=newcreate#0"));
  // Entering the password turns client echo off, and that is the last call, so nothing follows the
  // prompt.
  EXPECT_EQ(out.calls.back(), "echo:off");
  send(*s, "bob");  // the name itself is refused as a password
  EXPECT_TRUE(out.text_has("not your name"));
  send(*s, "sesame42");
  send(*s, "sesame43");
  EXPECT_TRUE(out.text_has("did not match"));
  send(*s, "sesame42");
  send(*s, "sesame42");
  // The mismatch above put the player back to typing the pair, so only the second matching pair
  // reaches playing.
  ASSERT_TRUE(s->playing());
  EXPECT_TRUE(out.has("echo:on"));

  // What the client needs at login, with the login key first.
  size_t login = index_of(out, "kv:login=Bob#0");
  // Every position check below is measured against this one, so it must exist; each listed call
  // has to come after the login key.
  ASSERT_LT(login, out.calls.size());
  for (const char* expected : {"room_terrain_metadata:7", "popup_window_create:Score|Character Score|44x14|score|",
                               "popup_window_create:Who|", "kv:bclear", "hpbar:100/100 50/50 100/100", "enemyhp:=0",
                               "skystate:110 420 7:00 am", "kv:areaname=Brindlemark Town", "kv:dirs=#85",
                               "iconbar:00", "kv:config=hint_buttons flash", "kv:event=colorflash"})
    EXPECT_GT(index_of(out, expected), login) << expected;
  // These are in-band text tags, ;sNAME;data;eNAME; blocks for buttons, experience, map and group,
  // plus the first room and the coloured prompt.
  for (const char* tag : {";sb1;Look\nlook;eb1;", ";sb12;Quit\nquit;eb12;", ";sb1t;", ";sbf1;Look;ebf1;",
                          ";sbf8;Help;ebf8;", ";sxpp;0;expp;", ";smap;@", "A;emap;",
                          ";sgroup;100 100 50 50 100 100 Bob\n90 90 40 40 100 100 Aldo\n40 40 0 0 60 60 -Rex-\n;egroup;",
                          "The Town Square", "\x1b[32m<100/100hp"})
    EXPECT_TRUE(out.text_has(tag)) << tag;
  // The password must never reach the output, neither when typed nor echoed back.
  EXPECT_FALSE(out.text_has("sesame42"));

  send(*s, "quit");
  EXPECT_TRUE(out.has("kv:event=logoff#0"));
  EXPECT_TRUE(out.text_has("Farewell, Bob."));
  EXPECT_TRUE(out.closed);
  s.reset();

  // The account line starts with the name, the scheme and the configured 1000 iterations; the
  // plain password must not appear anywhere in the file.
  std::ifstream file(dir.path + "/accounts.txt");
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_NE(content.str().find("Bob pbkdf2-sha256 1000 "), std::string::npos);
  EXPECT_EQ(content.str().find("sesame42"), std::string::npos);

  recording_output again;
  auto t = engine->open_session(again, output_style::rpc);
  // The name was typed as "bob" and stored as "Bob". For an existing name the session goes
  // straight to the password prompt with echo off, without the y/n question.
  send(*t, "Bob");
  EXPECT_EQ(again.calls.back(), "echo:off");
  EXPECT_TRUE(again.text_has("Password: "));
  // One wrong password leaves the session at the prompt; the next test shows that three close it.
  send(*t, "sesame43");
  EXPECT_TRUE(again.text_has("Wrong password."));
  EXPECT_FALSE(t->playing());
  send(*t, "sesame42");
  ASSERT_TRUE(t->playing());
  EXPECT_TRUE(again.has("kv:login=Bob#0"));
  EXPECT_TRUE(again.text_has("Welcome back to Brindlemark, Bob!"));
  EXPECT_FALSE(again.has("kv:event=newcreate"));
}

TEST_F(SessionTest, ThreeWrongPasswordsCloseTheConnection) {
  recording_output out;
  create(out, "Dora", "rightone");
  recording_output bad;
  auto s = engine->open_session(bad, output_style::rpc);
  send(*s, "Dora");
  for (int i = 0; i < 3; ++i) send(*s, "wrongone");
  EXPECT_TRUE(bad.closed);
  EXPECT_EQ(s->phase(), session_phase::closed);
  EXPECT_EQ(bad.calls[bad.calls.size() - 2], "echo:on");  // typing shows again before the close
  // Input after the close, even the right password, must not log in.
  send(*s, "rightone");
  EXPECT_FALSE(bad.has("kv:login"));
}

TEST_F(SessionTest, MapCommandAsksTheClientToFlashShowOrHideItsMap) {
  recording_output out;
  auto s = create(out, "Cartog", "mapping1");
  struct map_case {
    const char* line;
    const char* config;  // null: no configuration command
  };
  // Words are matched without regard to case ("MAP OFF"). An unknown argument gets only a usage
  // line and no kv:config call.
  for (map_case c : {map_case{"map", "kv:config=automap flash#0"}, {"map on", "kv:config=automap enable#0"},
                     {"MAP OFF", "kv:config=automap disable#0"}, {"map sideways", nullptr}}) {
    SCOPED_TRACE(c.line);
    out.clear();
    send(*s, c.line);
    if (c.config) EXPECT_TRUE(out.has(c.config));
    else EXPECT_TRUE(out.text_has("Try 'map', 'map on' or 'map off'."));
  }
}

TEST_F(SessionTest, MovingSendsMapDirsAndWalkfail) {
  recording_output out;
  auto s = create(out, "Walker", "walking1");
  out.clear();
  send(*s, "north");
  EXPECT_TRUE(out.text_has(";smap;A"));  // slides in from the north
  EXPECT_TRUE(out.text_has("The North Field"));
  // The North Field's exits are worth 16, 4 and 64, so the client gets #84. At login the square's
  // mask was #85, which is 1|4|16|64.
  EXPECT_TRUE(out.has("kv:dirs=#" + std::to_string(16 | 4 | 64)));
  EXPECT_TRUE(out.has("hpbar:100/100 50/50 98/100"));  // fields cost two moves
  out.clear();
  send(*s, "n");
  // walkfail carries a reason number: 0 where there is no exit, 2 at a shut door, 7 for "nwest"
  // below.
  EXPECT_TRUE(out.has("kv:walkfail=#0"));
  EXPECT_TRUE(out.text_has("Alas, you cannot go that way."));
  EXPECT_FALSE(out.text_has(";smap;"));
  // The player returns to the square before the clear, so only the refused move into the inn is
  // recorded.
  send(*s, "south");
  out.clear();
  send(*s, "south");  // the inn's door is shut
  EXPECT_TRUE(out.has("kv:walkfail=#2"));
  EXPECT_TRUE(out.text_has("The oak door is closed."));
  send(*s, "open door");
  EXPECT_TRUE(out.has("sound:doors/open"));
  out.clear();
  send(*s, "south");
  EXPECT_TRUE(out.text_has("The Brindle Inn"));
  EXPECT_TRUE(out.has("sound:movement/footstep"));
  // Outdoors at login the state was 110; inside it starts 000.
  EXPECT_TRUE(out.has("skystate:000 "));  // indoors: no sky
  out.clear();
  send(*s, "down");
  EXPECT_TRUE(out.text_has(";smap;@"));  // no slide for up and down
  EXPECT_TRUE(out.text_has("A giant rat is here."));
  EXPECT_TRUE(out.text_has(";sb5;Attack rat\nkill rat;eb5;"));
  out.clear();
  send(*s, "up");
  send(*s, "out");
  EXPECT_TRUE(out.text_has("The Town Square"));
  send(*s, "nwest");
  EXPECT_TRUE(out.has("kv:walkfail=#7"));
}

TEST_F(SessionTest, FightUntilTheCreatureDiesAndExperienceIsAwarded) {
  recording_output out;
  auto s = create(out, "Fighter", "fighting1");
  // The inn door is opened by direction here, as "open door" opened it by name in the movement
  // test.
  send(*s, "open south");
  send(*s, "south");
  send(*s, "down");
  out.clear();
  send(*s, "kill rat");
  EXPECT_TRUE(out.has("kv:combat=#0"));
  // While fighting, the direction pad is off and "north" is refused; both come back with
  // kv:ncombat.
  EXPECT_TRUE(out.has("kv:dirs=off#0"));
  EXPECT_TRUE(out.has("enemyhp:a giant rat=100"));
  EXPECT_TRUE(out.text_has(";sb5;Flee\nflee;eb5;"));
  send(*s, "north");
  EXPECT_TRUE(out.text_has("You are fighting!"));
  // Combat only advances on ticks; the loop stops as soon as combat ends, or after 30 ticks.
  for (int i = 0; i < 30 && !out.has("kv:ncombat"); ++i) tick(1);
  ASSERT_TRUE(out.has("kv:ncombat=#0"));
  EXPECT_TRUE(out.has("kv:dirs=on#0"));
  EXPECT_TRUE(out.has("sound:combat/hit"));
  EXPECT_TRUE(out.has("sound:combat/death"));
  EXPECT_TRUE(out.text_has("You have slain a giant rat!"));
  // Experience goes from 0 to 250 for the rat.
  EXPECT_TRUE(out.text_has(";sxpp;250;expp;"));
  EXPECT_LT(index_of(out, "enemyhp:a giant rat="), index_of(out, "kv:ncombat"));
  out.clear();
  send(*s, "look");
  EXPECT_FALSE(out.text_has("A giant rat is here."));
  send(*s, "kill rat");
  EXPECT_TRUE(out.text_has("You see nothing like that"));
  out.clear();
  tick(30);  // it comes back
  EXPECT_TRUE(out.text_has("A giant rat appears."));

  // Experience is kept across logins.
  send(*s, "quit");
  s.reset();
  recording_output again;
  // Logging in again restores the experience and the room where the player quit: the cellar, not
  // the start room.
  auto t = login(again, "Fighter", "fighting1");
  EXPECT_TRUE(again.text_has(";sxpp;250;expp;"));
  EXPECT_TRUE(again.text_has("The Inn Cellar"));
}

TEST_F(SessionTest, TicksBringRegenerationChannelsSkyAndWeather) {
  recording_output out;
  auto s = create(out, "Watcher", "watching1");
  send(*s, "north");  // spend some moves
  out.clear();
  // One tick restores the two moves spent walking north, so 98/100 becomes 100/100, and the group
  // line repeats the full bars.
  tick(1);
  EXPECT_TRUE(out.has("hpbar:100/100 50/50 100/100"));
  EXPECT_TRUE(out.text_has(";sgroup;100 100 50 50 100 100 Watcher\n"));
  // After 40 ticks in all, the scripted gossip voice has spoken and skystate has been sent many
  // times as the clock moves.
  tick(39);
  EXPECT_TRUE(out.has("channelsend:gossip=~C[gossip] ~YMirelle~W: Has anyone seen my cat near the ~Gorchard~W?~O"));
  EXPECT_GT(out.count("skystate:"), 5);
  out.clear();
  // Player text on a channel is escaped: "~" is doubled, so "~R" cannot change colour, while ";"
  // passes as it is.
  send(*s, "gossip hello ~R there;");
  EXPECT_TRUE(out.has("channelsend:gossip=~C[gossip] ~YWatcher~W: hello ~~R there;~O"));
  // 1 + 39 + 200 ticks makes the 240 seconds.
  tick(200);  // 240 seconds in, the sky clouds over
  EXPECT_TRUE(out.has("sound:weather/thunder"));
  EXPECT_TRUE(out.has("sound:weather/rain"));
  EXPECT_TRUE(out.has("kv:event=colorflash ffffff 000000 12"));
  EXPECT_TRUE(out.has("skystate:111 "));
  EXPECT_FALSE(out.text_has("The sun sets in the west."));
  // 400 ticks at two game minutes each is 800 minutes, so the clock passes sunset and an hour
  // bell.
  tick(160);  // evening: 7 am plus 800 minutes
  EXPECT_TRUE(out.text_has("The sun sets in the west."));
  EXPECT_TRUE(out.text_has("The temple bell rings the hour."));
  EXPECT_TRUE(out.has("sound:town/bell"));
}

TEST_F(SessionTest, PopupButtonsAndClientLines) {
  recording_output out;
  auto s = create(out, "Clicker", "clicking1");
  out.clear();
  // Once the client reports Score open, later output for it is wrapped in ;sdivert;Score;edivert;
  // ... ;tundivert;. After the close notice it is plain text again.
  send(*s, "tvkwindow open Score");
  EXPECT_TRUE(out.calls.empty());  // no reply to the open notice itself
  send(*s, "score");
  EXPECT_TRUE(out.text_has(";sdivert;Score;edivert;"));
  EXPECT_TRUE(out.text_has("Clicker\x1b[0m, level 1"));
  EXPECT_TRUE(out.text_has(";tundivert;"));
  EXPECT_LT(out.all_text.find(";sdivert;"), out.all_text.find("level 1"));
  EXPECT_LT(out.all_text.find("level 1"), out.all_text.find(";tundivert;"));
  send(*s, "tvkwindow close Score");
  out.clear();
  send(*s, "score");
  EXPECT_FALSE(out.text_has(";sdivert;"));
  EXPECT_TRUE(out.text_has("level 1"));
  // Only window names the server knows are recorded, so "Secrets" leaves the list empty.
  send(*s, "tvkwindow open Secrets");  // not a window of ours
  EXPECT_TRUE(s->open_windows().empty());

  // A status line of the expected shape is stored verbatim; a malformed one leaves the last good
  // one in place.
  send(*s, "tvkstatus 1111111111112111110  1  2  3");
  EXPECT_EQ(s->client_status(), "tvkstatus 1111111111112111110  1  2  3");
  send(*s, "tvkstatus 11x1");
  EXPECT_EQ(s->client_status(), "tvkstatus 1111111111112111110  1  2  3");

  out.clear();
  send(*s, "version -server");
  EXPECT_TRUE(out.text_has("Brindlemark demo server version 1.0"));
  send(*s, "quit -check");
  EXPECT_TRUE(out.text_has("To leave safely, type 'quit'"));
  EXPECT_FALSE(out.closed);
  send(*s, "rest");
  // iconbar carries two digits that follow the player's state: 00 at login, 01 while resting, 10
  // after waking and "remove".
  EXPECT_TRUE(out.has("iconbar:01"));
  EXPECT_TRUE(out.text_has(";sb8;Wake\nwake;eb8;"));
  send(*s, "wake");
  send(*s, "remove");
  EXPECT_TRUE(out.has("iconbar:10"));
  out.clear();
  send(*s, "f01");  // the F1 key looks
  EXPECT_TRUE(out.text_has("The Town Square"));
  send(*s, "north");
  out.clear();
  send(*s, "recall");
  EXPECT_TRUE(out.text_has("The Town Square"));
  EXPECT_TRUE(out.text_has("B;emap;"));  // arrives with the shrinking flash
  out.clear();
  // A ";" typed by a player is doubled in the text, so it cannot open a tag; the raw ";sgroup;x"
  // must not appear.
  send(*s, "say a;sgroup;x;egroup;");
  EXPECT_TRUE(out.text_has("a;;sgroup;;x;;egroup;;"));
  EXPECT_FALSE(out.text_has(";sgroup;x"));
  send(*s, "");
  send(*s, "xyzzy");
  EXPECT_TRUE(out.text_has("Huh?"));
}

TEST_F(SessionTest, TextStyleIsPlainAnsiWithTelnetEcho) {
  recording_output out;
  auto s = create(out, "Carol", "carolpass", output_style::text);
  ASSERT_TRUE(s->playing());
  EXPECT_TRUE(out.text_has("By what name are you known? "));
  EXPECT_TRUE(out.text_has("\r\n"));
  EXPECT_TRUE(out.text_has(std::string("\xff\xfe\x01", 3)));  // hidden typing for the password
  EXPECT_TRUE(out.text_has(std::string("\xff\xfd\x01", 3)));
  send(*s, "say semi;colon");
  tick(40);
  EXPECT_TRUE(out.text_has("Exits:"));
  EXPECT_TRUE(out.text_has("semi;colon"));
  EXPECT_TRUE(out.text_has("\x1b[36m[gossip] \x1b[33mMirelle"));
  // In text style every call is text or echo, so there are no kv, hpbar or other rpc calls, and no
  // in-band tags at all.
  for (const auto& call : out.calls)
    EXPECT_TRUE(call.rfind("text:", 0) == 0 || call.rfind("echo:", 0) == 0) << call;
  EXPECT_FALSE(out.text_has(";s"));
  EXPECT_FALSE(out.text_has(";t"));
}

TEST_F(SessionTest, OtherPlayersAndTakeover) {
  recording_output a, b;
  auto sa = create(a, "Anna", "annapass");
  send(*sa, "tvkwindow open Who");
  a.clear();
  auto sb = create(b, "Bert", "bertpass");
  // Anna's open "Who" window is filled again when Bert arrives.
  EXPECT_TRUE(a.text_has(";sdivert;Who;edivert;"));
  EXPECT_TRUE(a.text_has("Bert (level 1)"));
  a.clear();
  send(*sb, "say hello");
  EXPECT_TRUE(a.text_has("Bert says, 'hello'"));
  send(*sb, "who");
  EXPECT_TRUE(b.text_has("Anna (level 1)"));
  EXPECT_TRUE(b.text_has("2 players."));
  send(*sb, "east");
  // Room messages reach the other players standing there.
  EXPECT_TRUE(a.text_has("Bert leaves east."));

  recording_output c;
  // A second login with the same name takes over: the old connection is told, closed and stops
  // playing, and the new session plays.
  auto sc = login(c, "Anna", "annapass");
  EXPECT_TRUE(sc->playing());
  EXPECT_TRUE(a.closed);
  EXPECT_TRUE(a.text_has("logged in from somewhere else"));
  EXPECT_FALSE(sa->playing());
}

TEST_F(SessionTest, UntrustedInputIsLimited) {
  recording_output out;
  auto s = engine->open_session(out, output_style::rpc);
  // Before login, game words are only names.
  send(*s, "quit");
  send(*s, "tvkstatus 1111111111112111110  1  2  3");
  EXPECT_FALSE(out.closed);
  EXPECT_FALSE(out.has("kv:"));
  EXPECT_EQ(s->phase(), session_phase::ask_name);
  // Neither line closes the session or sends a kv call, and the session is still asking for a name
  // afterwards.
  EXPECT_TRUE(out.text_has("Names are 3 to 16 letters"));
  // The text client's announcement is not a name.
  out.clear();
  // The announcement is stored as the client version without its leading word, and gets no reply
  // at all.
  send(*s, "_tavik 0f3c-uuid 1.100-w32-rc5");
  EXPECT_EQ(s->client_version(), "0f3c-uuid 1.100-w32-rc5");
  EXPECT_TRUE(out.calls.empty());

  std::string burst;
  for (int i = 0; i < 60; ++i) burst += "look\n";
  recording_output player;
  auto p = create(player, "Flooder", "flooding1");
  player.clear();
  // 60 lines in one receive exceed what the session takes per tick. The extra ones are dropped
  // with a notice, and after the next tick commands run again.
  p->receive(burst);
  EXPECT_TRUE(player.text_has("some commands were ignored"));
  EXPECT_FALSE(player.closed);
  tick(1);
  player.clear();
  send(*p, "look");
  EXPECT_TRUE(player.text_has("The Town Square"));

  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "look\n";
  // 1000 lines at once counts as flooding and closes that connection only.
  p->receive(flood);
  EXPECT_TRUE(player.closed);
  EXPECT_FALSE(out.closed);  // the other connection is unaffected

  recording_output longs;
  auto l = create(longs, "Longliner", "longlines1");
  longs.clear();
  // 5000 characters is over the line limit: the first such line gets a warning, and six in all
  // close the connection.
  send(*l, std::string(5000, 'x'));
  EXPECT_TRUE(longs.text_has("That line was too long"));
  EXPECT_FALSE(longs.closed);
  for (int i = 0; i < 5; ++i) send(*l, std::string(5000, 'x'));
  EXPECT_TRUE(longs.closed);
}

TEST_F(SessionTest, LoginTimeout) {
  start_engine(5);
  recording_output out;
  auto s = engine->open_session(out, output_style::rpc);
  // Typing a name does not stop the login timer: with 5 seconds the session survives 4 ticks and
  // closes on the 5th.
  send(*s, "Slowpoke");
  tick(4);
  EXPECT_FALSE(out.closed);
  tick(1);
  EXPECT_TRUE(out.closed);
  EXPECT_TRUE(out.text_has("took too long"));
}

TEST_F(SessionTest, DeathLevelsAndTheAccountLimit) {
  // A tiny world with a harmless gem worth a level and a deadly ogre.
  std::string world_path = dir.path + "/tiny.world";
  // A two-room world written into the scratch directory and loaded through world_path, with its
  // creatures placed in den.
  std::ofstream(world_path) << "terrain grass 00a000 - -\narea Tiny\n"
                               "room home 0 0 0 grass\nexit east den\n"
                               "room den 1 0 0 grass\nexit west home\n"
                               "start home\n"
                               "creature gem den 1 0 1500 5 a shining gem\n"
                               "creature ogre den 5000 900 10 5 a huge ogre\n";
  engine = std::make_unique<game_engine>();
  engine_config config;
  config.world_path = world_path;
  config.data_dir = dir.path;
  config.hash_iterations = 1000;
  config.random_seed = 3;
  // With max_accounts 1, once Hero exists, a new name gets the refusal below instead of the y/n
  // question.
  config.max_accounts = 1;
  std::string error;
  ASSERT_EQ(engine->start(config, error), 1) << error;

  recording_output out;
  auto s = create(out, "Hero", "heroic12");
  send(*s, "east");
  send(*s, "kill gem");
  for (int i = 0; i < 20 && !out.has("kv:ncombat"); ++i) tick(1);
  EXPECT_TRUE(out.text_has("You rise to level 2!"));
  // The gem takes experience from 0 to 500, and level 2 raises the bars to 120/120 and 60/60.
  EXPECT_TRUE(out.text_has(";sxpp;500;expp;"));
  EXPECT_TRUE(out.has("kv:event=colorflash 000000 c0a000"));
  EXPECT_TRUE(out.has("hpbar:120/120 60/60"));

  out.clear();
  send(*s, "kill ogre");
  for (int i = 0; i < 20 && !out.has("kv:ncombat"); ++i) tick(1);
  EXPECT_TRUE(out.text_has("You have been slain!"));
  // Death leaves the player at half health, 60 of 120, back in the start room and still playing.
  EXPECT_TRUE(out.has("hpbar:60/120"));
  EXPECT_TRUE(out.text_has("B;emap;"));  // carried home
  EXPECT_EQ(s->room(), engine->data().start_room);
  EXPECT_TRUE(s->playing());

  // The one account allowed exists, so no more can be made.
  recording_output late;
  auto t = engine->open_session(late, output_style::rpc);
  send(*t, "Latecomer");
  EXPECT_TRUE(late.text_has("No new characters can be made right now"));
  EXPECT_FALSE(late.has("kv:event=newcreate"));
}

TEST_F(SessionTest, PacketsEndTheirLineEvenWithoutALineFeed) {
  recording_output out;
  auto s = create(out, "Packer", "packing1");
  out.clear();
  // Each packet ends its own line even without a line feed, so "nor" is run at once instead of
  // waiting for more input.
  s->receive_packet("nor");
  s->receive_packet("th\n");
  EXPECT_TRUE(out.text_has("Huh?"));  // "nor" alone, then "th": two unknown words, not "north"
  EXPECT_FALSE(out.text_has("The North Field"));
}

TEST_F(SessionTest, ClockWrapsAndPrintsTwelveHourTime) {
  std::string world_path = dir.path + "/clock.world";
  // In this world each tick moves the clock one hour, as the steps show. 0, 1, 12, 13 and 24 ticks
  // in all give 12 am, 1 am, 12 pm, 1 pm and 12 am again, where time_of_day is back to 0.
  std::ofstream(world_path) << "clock 60 0\nterrain grass 00a000 - -\narea A\nroom home 0 0 0 grass\nstart home\n";
  engine = std::make_unique<game_engine>();
  engine_config config;
  config.world_path = world_path;
  config.data_dir = dir.path;
  std::string error;
  ASSERT_EQ(engine->start(config, error), 1) << error;
  const std::pair<int, const char*> steps[] = {{0, "12:00 am"}, {1, "1:00 am"}, {11, "12:00 pm"},
                                               {1, "1:00 pm"},  {11, "12:00 am"}};
  for (const auto& [seconds, expected] : steps) {
    tick(seconds);
    EXPECT_EQ(engine->printed_time(), expected);
  }
  EXPECT_EQ(engine->time_of_day(), 0);
}

namespace {

// The text a player sees of what was sent: in-band tags and their data removed, ";;" undone.
std::string visible_text(const std::string& sent) {
  // Removes each ;sNAME;...;eNAME; block with everything inside it. The backreference makes the
  // end tag match the same NAME, and the lazy match stops at its first end tag. It also removes
  // each ;tNAME; tag; then a ";" followed by another ";" keeps only one. Example:
  // "a;sb1;Look\nlook;eb1;b;;c" becomes "ab;;c", then "ab;c".
  static const std::regex tags(R"(;s([A-Za-z0-9]+);[\s\S]*?;e\1;|;t[A-Za-z0-9]+;)");
  std::string plain = std::regex_replace(sent, tags, "");
  std::string out;
  for (size_t i = 0; i < plain.size(); ++i) {
    out += plain[i];
    if (plain[i] == ';' && i + 1 < plain.size() && plain[i + 1] == ';') ++i;
  }
  return out;
}

}  // namespace

// The client's echo of a line ends in its separator without a line break: every answer to a line
// starts on a line of its own (once: an answer that starts with a line break gets no second).
TEST_F(SessionTest, EveryReplyStartsOnItsOwnLine) {
  // Runs the same checks in both styles: rpc text breaks lines with \n, text style with \r\n.
  for (output_style style : {output_style::rpc, output_style::text}) {
    const std::string line_break = style == output_style::rpc ? "\n" : "\r\n";
    recording_output out;
    auto s = engine->open_session(out, style);
    // The greeting is cleared, so the first reply checked is the answer to the name.
    out.clear();
    send(*s, style == output_style::rpc ? "Dora" : "Edna");
    SCOPED_TRACE(out.all_text);
    // rfind(x, 0) == 0 is a starts-with test: the y/n question must begin with one line break and
    // then its colour code.
    EXPECT_EQ(visible_text(out.all_text).rfind(line_break + "\x1b[33mDid I get that right", 0), 0u);
    send(*s, "y");
    send(*s, "dorapass");
    send(*s, "dorapass");
    ASSERT_TRUE(s->playing());
    for (const char* line : {"say hello", "time", "weather", "flee", "xyzzy", "look", "score", "", "north",
                             "version -server", "quit -check"}) {
      out.clear();
      send(*s, line);
      const std::string reply = visible_text(out.all_text);
      SCOPED_TRACE(std::string("'") + line + "' -> '" + reply + "'");
      EXPECT_EQ(reply.rfind(line_break, 0), 0u);
      EXPECT_NE(reply.rfind(line_break + line_break, 0), 0u);
    }
    // Lines the client sends by itself are answered without text, so they add no empty lines.
    out.clear();
    send(*s, "tvkstatus 1111111111111111110  1  1  1");
    send(*s, "tvkwindow open Score");
    EXPECT_EQ(out.all_text, "");
  }
}
