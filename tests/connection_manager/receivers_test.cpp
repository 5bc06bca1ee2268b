// The ten message receivers, fed by a real server-role peer: each message reaches its widget,
// the dispatch or the parser with the values it carried.
#include "client/config/tconfig.h"
#include "krel_mud/client_interface/tavik_rpc_messages.pb.h"
#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "tests/connection_manager/connection_fixture.h"

namespace {

// SetUp connects and authenticates. deliver sends one packet and waits until it has been handled,
// and widget_calls hands back and clears what the widgets journaled.
class Receivers : public ConnectionFixture {
 protected:
  // The journal and the display are cleared after the handshake, so a test's checks see nothing
  // from connecting.
  void SetUp() override {
    ConnectionFixture::SetUp();
    connect_to_peer();
    ASSERT_TRUE(run([&] { return authenticated(); }));
    journal.clear();
    display.written.clear();
  }
  // Sends one packet from the server and runs the loop until the client has handled it.
  void deliver(const char* service, const google::protobuf::MessageLite& message) {
    // An ASSERT in a void helper returns only from deliver, so the caller's later checks still
    // run.
    ASSERT_NE(peer->current(), nullptr);
    peer->current()->interface.tx_send_packet(service, message);
    // A marker packet behind it: once its text arrived, everything before it was dispatched.
    std::string marker = "<" + std::to_string(++markers_) + ">";
    peer->send_text(marker);
    ASSERT_TRUE(run([&] { return contains(marker); }));
    // Erasing from the marker's position removes the marker and anything after it, leaving the
    // display as the delivered packet left it.
    display.written.erase(display.written.find(marker));
    // The marker's own batch end.
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
      if (*it == "channels.refresh_written_displays") {
        journal.erase(std::next(it).base());
        break;
      }
    }
  }
  // Drops the "display." entries and empties the journal, so each call returns only the widget
  // calls made since the previous call.
  std::vector<std::string> widget_calls() {
    std::vector<std::string> calls;
    for (const auto& entry : journal)
      if (entry.rfind("display.", 0) != 0) calls.push_back(entry);
    journal.clear();
    return calls;
  }
  int markers_ = 0;
};

using calls = std::vector<std::string>;

TEST_F(Receivers, WidgetMessagesReachTheirWidgetsWithTheirFieldsInOrder) {
  tavik_rpc::sky_and_time sky;
  sky.set_outdoors(1);
  sky.set_sky_visible(2);
  sky.set_overcast(3);
  sky.set_spare_4(4);
  // The minutes value, 725, prints last in the entry, after the four sky values.
  sky.set_time_of_day_minutes(725);
  sky.set_printed_time_of_day_string("12:05 pm");
  deliver("skystate", sky);
  EXPECT_EQ(widget_calls(), (calls{"status_bar.set_sky_and_time(12:05 pm,1,2,3,4,725)"}));

  tavik_rpc::hpbar_data hp;
  hp.set_hp(10);
  hp.set_max_hp(20);
  hp.set_mana(30);
  hp.set_max_mana(40);
  hp.set_move(50);
  hp.set_max_move(60);
  deliver("hpbar", hp);
  EXPECT_EQ(widget_calls(), (calls{"vitals.set_vitals(10,20,30,40,50,60)"}));

  tavik_rpc::icon_bar_data icons;
  icons.set_not_wielding(1);
  icons.set_asleep(0);
  icons.set_burning_hands(1);
  icons.set_shocking_grasp(0);
  icons.set_sickening_touch(1);
  deliver("iconbar", icons);
  EXPECT_EQ(widget_calls(), (calls{"status_bar.set_icons(1,0,1,0,1)"}));

  tavik_rpc::popup_window popup;
  popup.set_name("inventory");
  popup.set_display_name("Inventory");
  popup.set_width(40);
  popup.set_height(12);
  popup.set_command("inventory");
  popup.set_options("r");
  deliver("popup_window_create", popup);
  EXPECT_EQ(widget_calls(), (calls{"popups.create_window(inventory,Inventory,40x12,inventory,r)"}));

  tavik_rpc::room_terrain_metadata terrain;
  terrain.add_base_colour(0x112233);
  terrain.add_base_colour(0x445566);
  terrain.add_spare_colour(0x010101);
  terrain.add_second_colour(0x020202);
  terrain.add_second_colour(0x030303);
  terrain.add_third_colour(0x040404);
  deliver("room_terrain_metadata", terrain);
  // Fields of unequal length: the shortest decides how many entries there are.
  EXPECT_EQ(widget_calls(), (calls{"map.set_terrain_table(112233/010101/020202/040404)"}));
  // Every field now has two values, so two entries print; the second entry takes the second value
  // of each field.
  terrain.add_spare_colour(0x050505);
  terrain.add_third_colour(0x060606);
  deliver("room_terrain_metadata", terrain);
  EXPECT_EQ(widget_calls(), (calls{"map.set_terrain_table(112233/010101/020202/040404 445566/050505/030303/060606)"}));
  // An empty message has no entries, so the table call still comes, with nothing inside the
  // parentheses.
  deliver("room_terrain_metadata", tavik_rpc::room_terrain_metadata());
  EXPECT_EQ(widget_calls(), (calls{"map.set_terrain_table()"}));
}

TEST_F(Receivers, KeyValueEventsGoToTheDispatchAndAnEmptyKeyIsIgnored) {
  log_capture log;
  krel_client_rpc::generic_kv_event event;
  event.set_key("dirs");
  event.set_int_value(5);  // north and east, with no text value
  deliver("kvp", event);
  EXPECT_EQ(widget_calls(), (calls{}));  // exits go to widgets the fixture does not record
  // Clear drops the key. A message with a value but no key is logged and ignored, so the log text
  // is checked here rather than the widgets.
  event.Clear();
  event.set_kvalue("stray");
  deliver("kvp", event);
  EXPECT_NE(log.text().find("tvk_rpc_receive_kv_pair::do_packet_handler() - got null key?  Ignoring."),
            std::string::npos);
  event.Clear();
  // A key with no values still reaches the dispatch: ncombat gives one set_enemy call with an
  // empty name and -1.
  event.set_key("ncombat");
  deliver("kvp", event);
  EXPECT_EQ(widget_calls(), (calls{"vitals.set_enemy(,-1)"}));
}

TEST_F(Receivers, EnemyHealthShowsOrClearsTheEnemy) {
  // With the enemy bar off in the configuration, a named enemy also shows the vitals display.
  // Clearing the enemy then sets the parts from the three switches, as 0,0,1.
  config.set("enemy_hpbar_enable", 0);
  config.set("hpbar_enable", 1);
  config.set("exp_display", 0);
  tavik_rpc::enemy_hp_data enemy;
  enemy.set_enemy_name("a rat");
  enemy.set_health_percent(80);
  deliver("enemyhp", enemy);
  EXPECT_EQ(widget_calls(), (calls{"vitals.set_enemy(a rat,80)", "vitals.show(1)"}));
  enemy.Clear();
  deliver("enemyhp", enemy);
  EXPECT_EQ(widget_calls(), (calls{"vitals.set_enemy(,-1)", "vitals.set_parts(0,0,1)"}));
  // Once the enemy bar is enabled, clearing the enemy changes only the enemy.
  config.set("enemy_hpbar_enable", 1);
  deliver("enemyhp", enemy);
  EXPECT_EQ(widget_calls(), (calls{"vitals.set_enemy(,-1)"}));
}

TEST_F(Receivers, ChannelMessagesGoToTheMainWindowUnlessTheChannelWindowKeepsThem) {
  // The channel widget gets the message and a refresh either way. Only when channels_in_main is
  // true does the main display get it too, after a newline, with its ~ codes unchanged.
  for (bool in_main_window : {false, true}) {
    SCOPED_TRACE(in_main_window);
    window.channels_in_main = in_main_window;
    krel_client_rpc::channel_send_data message;
    message.set_channel_name("chat");
    message.set_sent_message("~2Bob~7 says hi");
    display.written.clear();
    deliver("channelsend", message);
    EXPECT_EQ(widget_calls(), (calls{"channels.write(chat,~2Bob~7 says hi)", "channels.refresh_written_displays"}));
    EXPECT_EQ(display.written, in_main_window ? "\n~2Bob~7 says hi" : "");
  }
}

TEST_F(Receivers, SoundsPlayOnlyWithAudioEnabledAndANonEmptyName) {
  krel_client_rpc::audio_playout_data sound;
  sound.set_short_clip_filename("door_open");
  // With audio off, no call is made. The check after the last two deliveries finds one call, so
  // the message with the empty name added none.
  system.set_system_audio_enable(0);
  deliver("sound", sound);
  EXPECT_EQ(widget_calls(), (calls{}));
  system.set_system_audio_enable(1);
  deliver("sound", sound);
  sound.Clear();
  deliver("sound", sound);
  EXPECT_EQ(widget_calls(), (calls{"sound.parse_audio_tag(door_open)"}));
}

TEST_F(Receivers, GameTextIsParsedWithItsTags) {
  // A tag split over two messages, and a telnet command (IAC WILL ECHO) that is removed.
  peer->send_text("Hello ;sgroup;Aldo 10/10");
  peer->send_text(";egroup;\xff\xfb\x01there\n");
  // Waits for the final text, which follows the closing tag and the telnet bytes in the second
  // message.
  ASSERT_TRUE(run([&] { return contains("there\n"); }));
  EXPECT_EQ(display.written, "Hello there\n");
  EXPECT_TRUE(journal_has("group.update_group(Aldo 10/10)"));
}

TEST_F(Receivers, AMessageOfTheWrongTypeIsDroppedAndTheConnectionGoesOn) {
  log_capture log;
  tavik_rpc::hpbar_data wrong;
  wrong.set_hp(1);
  // hpbar_data is sent under the sky service's name: no widget call is made, and the connection
  // stays up.
  deliver("skystate", wrong);
  EXPECT_EQ(widget_calls(), (calls{}));
  EXPECT_TRUE(connection->is_connected());
}

}  // namespace
