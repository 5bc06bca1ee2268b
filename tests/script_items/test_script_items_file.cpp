// The dialog's entries in the character configuration file: through a save and a load unchanged
// (markup characters and Lua quoting included), a file from before them loading as it did, and a
// hand-edited file that cannot make the loader misread the settings after it.
#include "client/config/character_config_file.h"
#include "tests/config/config_test_fixture.h"

namespace {

using ScriptItemsFile = config_directory_test;

const char header[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

script_items everything() {
  script_items items;
  items.aliases.push_back({R"p(^gt <(\w+)> & "(.*)"$)p", {"tell $1 $2 ]]", "emote --[[ waves"}});
  items.aliases.push_back({"^  spaced  $", {"  say  leading and trailing  "}});
  items.triggers.push_back({"You have slain", true, {}, false, "#ff8000", "fanfare"});
  items.triggers.push_back({"^(\\w+) <says> '(.*)'", false, {"say $1 said $2", "nod"}, true, "", ""});
  items.timers.push_back({20, {"score"}, false});
  items.timers.push_back({90000, {"save", "inventory"}, true});
  return items;
}

TEST_F(ScriptItemsFile, EntriesComeBackFromTheFileUnchanged) {
  character_config saved;
  saved.name = "Aldric";
  saved.scripts = everything();
  saved.input_height = 130;
  ASSERT_EQ(save_config_xml(system.config_directory(), saved), 1);
  const std::string text = read_all(config_path("char_configs/Aldric.cfg"));
  EXPECT_TRUE(contains(text, "<pattern>^gt &lt;(\\w+)&gt; &amp; \"(.*)\"$</pattern>")) << text;

  character_config loaded;
  ASSERT_EQ(load_config_file(system.config_directory(), "Aldric", loaded), 1);
  EXPECT_EQ(loaded.scripts, saved.scripts);
  EXPECT_EQ(loaded.input_height, 130);

  // Saved again, the file is the same: nothing drifts on each round.
  ASSERT_EQ(save_config_xml(system.config_directory(), loaded), 1);
  EXPECT_EQ(read_all(config_path("char_configs/Aldric.cfg")), text);
}

TEST_F(ScriptItemsFile, AFileWithoutThemLoadsAsBeforeAndIsWrittenAsBefore) {
  const std::string old = std::string(header) +
                          "<single_config>\n  <name>Old</name>\n  <input_height>110</input_height>\n"
                          "  <popup_window_list>\n  </popup_window_list>\n</single_config>\n";
  write_all(config_path("char_configs/Old.cfg"), old);
  character_config loaded;
  ASSERT_EQ(load_config_file(system.config_directory(), "Old", loaded), 1);
  EXPECT_EQ(loaded.scripts, script_items{});
  EXPECT_EQ(loaded.input_height, 110);
  ASSERT_EQ(save_config_xml(system.config_directory(), loaded), 1);
  EXPECT_FALSE(contains(read_all(config_path("char_configs/Old.cfg")), "script_"));
}

TEST_F(ScriptItemsFile, UnknownAndBrokenPartsAreSkippedAndTheSettingsAfterThemRead) {
  const std::string body =
      "  <script_alias_list>\n"
      "    <script_alias><pattern>^a$</pattern><command>one</command><colour>x</colour></script_alias>\n"
      "    <something_else><pattern>^b$</pattern></something_else>\n"
      "    <script_alias><command>no pattern</command></script_alias>\n"
      "  </script_alias_list>\n"
      "  <script_timer_list><script_timer><milliseconds>many</milliseconds><command>x</command>"
      "<repeating>0</repeating></script_timer></script_timer_list>\n"
      "  <input_height>70</input_height>\n";
  write_all(config_path("char_configs/Hand.cfg"),
            std::string(header) + "<single_config>\n  <name>Hand</name>\n" + body + "</single_config>\n");
  character_config loaded;
  ASSERT_EQ(load_config_file(system.config_directory(), "Hand", loaded), 1);
  ASSERT_EQ(loaded.scripts.aliases.size(), 2u);
  EXPECT_EQ(loaded.scripts.aliases[0], (script_alias_item{"^a$", {"one"}}));
  // Kept as read: the engine reports an entry it cannot use, and the dialog shows it to be fixed.
  EXPECT_EQ(loaded.scripts.aliases[1], (script_alias_item{"", {"no pattern"}}));
  ASSERT_EQ(loaded.scripts.timers.size(), 1u);
  EXPECT_FALSE(loaded.scripts.timers[0].repeating);
  EXPECT_EQ(loaded.input_height, 70);
}

}  // namespace
