// The registry: which configuration is current, loading and creating characters' configurations,
// and what the setters ask of the windows.
#include <filesystem>
#include <vector>

#include "client/config/character_config_file.h"
#include "config_test_fixture.h"

namespace fs = std::filesystem;

namespace {

// Records every request, in order.
class recording_observer : public character_config_observer {
 public:
  // Each observer call becomes one short label in call order, so a test checks the whole sequence
  // of window requests with a single vector comparison.
  std::vector<std::string> calls;
  // Read by set_audio_output: switching audio off always reports success, while switching on
  // succeeds only while this is true; clearing it simulates audio that fails to start.
  bool audio_starts = true;

  // The label uses the key's element name, so the setter table below expects strings such as
  // "changed keypad_walking" rather than enum values.
  void setting_changed(character_config_key key, const character_config&) override {
    calls.push_back(std::string("changed ") + config_key_info(key).element);
  }
  void system_audio_changed(int enabled) override { calls.push_back("audio mark " + std::to_string(enabled)); }
  void layout_requested() override { calls.push_back("layout"); }
  void status_report_requested() override { calls.push_back("status"); }
  void apply_all_settings(const character_config& c) override { calls.push_back("apply all " + c.name); }
  void apply_themes(const character_config&) override { calls.push_back("themes"); }
  void apply_fonts(const character_config& c) override { calls.push_back("fonts " + c.font); }
  // Records no call, so it never shows up in calls. A new character configuration takes its fonts
  // from here, which is why Aldric starts with "Monospace 11".
  bool fonts_in_use(krel_font_choice& text, krel_font_choice& button) override {
    text = {"Monospace 11", 11};
    button = {"Sans 8", 8};
    return true;
  }
  // Records "audio on" or "audio off" before returning, so a failed start still shows the attempt
  // in the recorded sequence.
  bool set_audio_output(bool on) override {
    calls.push_back(on ? "audio on" : "audio off");
    return !on || audio_starts;
  }
};

}  // namespace

using Registry = config_directory_test;

// The default configuration stays current until a character is chosen. Setting a value and saving
// while it is current must not create the char_configs directory.
TEST_F(Registry, StartsWithTheDefaultCurrentWhichIsNeverSaved) {
  TConfig registry{system};
  EXPECT_EQ(&registry.current(), &registry.default_config());
  // These are the defaults as the registry reports them: layout 2 and an input height of 48.
  EXPECT_EQ(registry.get_current_layout(), 2);
  EXPECT_EQ(registry.get_input_height(), 48);
  registry.set_keypad_walking(0);
  registry.save_character_config_file();
  registry.setup_default_config("");
  EXPECT_EQ(&registry.current(), &registry.default_config());
  // A null name from get_or_load resolves to the default configuration rather than to a loaded or
  // new one.
  EXPECT_EQ(registry.get_or_load(nullptr), &registry.default_config());
  EXPECT_FALSE(fs::exists(config_path("char_configs")));
}

// Popup geometry fields run name, x, y, width, height; this order is confirmed by the width of 7
// for inventory checked below.
TEST_F(Registry, NewCharacterCopiesThePreviousSettingsAndPopups) {
  recording_observer windows;
  TConfig registry{system};
  registry.set_observer(&windows);
  registry.switch_character_config("Aldric");
  EXPECT_EQ(registry.current().name, "Aldric");
  EXPECT_EQ(registry.current().font, "Monospace 11") << "a new configuration starts from the fonts in use";
  registry.set_input_height(100);
  registry.set_keypad_walking(0);
  registry.record_popup_geometry({"inventory", 5, 6, 7, 8});
  registry.record_popup_geometry({"who", 1, 1, 1, 1});

  // Switching to an unknown name starts Brenna from Aldric's current values, including the input
  // height, keypad walking and both popups. Aldric's list has "who" at the head because it was
  // added last, so the copy's front being "inventory" shows the reversed order.
  registry.switch_character_config("Brenna");
  EXPECT_EQ(registry.current().name, "Brenna");
  EXPECT_EQ(registry.get_input_height(), 100);
  EXPECT_EQ(registry.get_keypad_walking(), 0);
  ASSERT_EQ(registry.current().popup_geometries.size(), 2u);
  EXPECT_EQ(registry.current().popup_geometries.front().name, "inventory") << "the copy's list runs the other way";
  EXPECT_EQ(registry.find_popup_geometry("inventory").width, 7);
  // Aldric's file appears when the switch happens, while Brenna's appears only after an explicit
  // save.
  EXPECT_TRUE(fs::exists(config_path("char_configs/Aldric.cfg"))) << "switching saves the previous one";
  EXPECT_FALSE(fs::exists(config_path("char_configs/Brenna.cfg"))) << "written on the next save";
  registry.save_character_config_file();
  EXPECT_TRUE(fs::exists(config_path("char_configs/Brenna.cfg")));
}

// Switching to the name that is already current keeps the same object and its unsaved value 1. The
// registry does not reload the saved 0 from disk.
TEST_F(Registry, SameCharacterAgainIsNotReloaded) {
  TConfig registry{system};
  registry.switch_character_config("Aldric");
  registry.set_keypad_walking(0);
  registry.save_character_config_file();
  registry.set_keypad_walking(1);  // in memory only
  character_config* before = &registry.current();
  registry.switch_character_config("Aldric");
  EXPECT_EQ(&registry.current(), before);
  EXPECT_EQ(registry.get_keypad_walking(), 1);
}

// The configuration is written directly with save_config_xml, which returns 1 on success. At boot,
// setup_default_config("Mira") selects it, and the only window request is to apply its fonts.
TEST_F(Registry, BootSelectsTheConfigurationThatWasCurrentLast) {
  character_config stored;
  stored.load_defaults(nullptr, nullptr);
  stored.name = "Mira";
  stored.font = "Serif 14";
  stored.current_layout = 0;
  ASSERT_EQ(save_config_xml(system.config_directory(), stored), 1);
  recording_observer windows;
  TConfig registry{system};
  registry.set_observer(&windows);
  registry.setup_default_config("Mira");
  EXPECT_EQ(registry.current().name, "Mira");
  EXPECT_EQ(registry.get_current_layout(), 0);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"fonts Serif 14"}));
}

TEST_F(Registry, SettersStoreAndAskTheWindowsForWhatTheKeyNeeds) {
  struct setter_case {
    character_config_key key;
    int value;
    std::vector<std::string> calls;
  };
  // Cases run in order on one registry, so each case's expected calls depend on the values left by
  // earlier cases. For example, the second current_layout of 1 repeats the value and expects no
  // calls at all. keypad_walking asks only for the change notice. cmd_separator, current_layout,
  // colorflash_enable and theme_bg_setting also ask for a status report, while mw_scrollbar_enable
  // and input_height also ask for a layout.
  const std::vector<setter_case> cases = {
      {character_config_key::keypad_walking, 1, {"changed keypad_walking"}},
      {character_config_key::cmd_separator, 0, {"changed cmd_separator", "status"}},
      {character_config_key::mw_scrollbar_enable, 1, {}},  // unchanged: nothing at all
      {character_config_key::mw_scrollbar_enable, 0, {"changed mw_scrollbar_enable", "layout"}},
      {character_config_key::current_layout, 1, {"changed current_layout", "status"}},
      {character_config_key::current_layout, 1, {}},
      {character_config_key::input_height, 48, {"changed input_height", "layout"}},
      {character_config_key::keypad_walking, 0, {"changed keypad_walking"}},
      {character_config_key::colorflash_enable, 0, {"changed colorflash_enable", "status"}},
      {character_config_key::theme_bg_setting, 5, {"changed theme_bg_setting", "status"}},
  };
  recording_observer windows;
  TConfig registry{system};
  registry.set_observer(&windows);
  for (const auto& c : cases) {
    // Clearing before each set keeps every case's recorded calls separate from those of earlier
    // cases.
    windows.calls.clear();
    registry.set(c.key, c.value);
    EXPECT_EQ(registry.get(c.key), c.value) << config_key_info(c.key).element;
    EXPECT_EQ(windows.calls, c.calls) << config_key_info(c.key).element;
  }
  // The named setter produces the same notice and layout request as set() with the input_height
  // key.
  windows.calls.clear();
  registry.set_input_height(100);
  EXPECT_EQ(registry.get_input_height(), 100);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"changed input_height", "layout"}));
}

// Reset keeps the name, font and popup list but returns other settings to defaults: local echo
// goes back to 1 and the theme to 1. Windows are asked to apply everything, starting with the
// cmd_pushthrough notice and ending with a layout.
TEST_F(Registry, ResetKeepsNameFontsAndPopupsAndReappliesEverything) {
  recording_observer windows;
  TConfig registry{system};
  registry.set_observer(&windows);
  registry.switch_character_config("Aldric");
  registry.set_font({"Courier 20", 20});
  registry.record_popup_geometry({"map", 1, 2, 3, 4});
  registry.set_local_echo(0);
  registry.set_current_theme(7);
  // Clearing here leaves only the calls made by the reset itself.
  windows.calls.clear();
  registry.reset_character_config();
  EXPECT_EQ(registry.current().name, "Aldric");
  EXPECT_EQ(registry.get_font_size(), 20);
  EXPECT_STREQ(registry.get_font(), "Courier 20");
  EXPECT_EQ(registry.current().popup_geometries.size(), 1u);
  EXPECT_EQ(registry.get_local_echo(), 1);
  EXPECT_EQ(registry.get_current_theme(), 1);
  ASSERT_FALSE(windows.calls.empty());
  EXPECT_EQ(windows.calls.front(), "changed cmd_pushthrough");
  EXPECT_EQ(windows.calls.back(), "layout");
  EXPECT_NE(std::find(windows.calls.begin(), windows.calls.end(), "apply all Aldric"), windows.calls.end());
}

// Recording a known name updates its entry where it stands, so "map" stays behind "who". A new
// name goes in at the head.
TEST_F(Registry, PopupGeometryIsUpdatedInPlaceOrAddedAtTheHead) {
  TConfig registry{system};
  registry.record_popup_geometry({"map", 1, 2, 3, 4});
  registry.record_popup_geometry({"who", 5, 5, 5, 5});
  registry.record_popup_geometry({"map", 9, 9, 30, 40});
  ASSERT_EQ(registry.current().popup_geometries.size(), 2u);
  EXPECT_EQ(registry.current().popup_geometries.front().name, "who");
  popup_geometry map = registry.find_popup_geometry("map");
  EXPECT_EQ(map.x, 9);
  EXPECT_EQ(map.height, 40);
  // Lookup is case-sensitive, so "Map" misses and returns the fallback geometry: x 48, y 48 and
  // width 0.
  popup_geometry unknown = registry.find_popup_geometry("Map");
  EXPECT_EQ(unknown.x, 48);
  EXPECT_EQ(unknown.y, 48);
  EXPECT_EQ(unknown.width, 0);

  // The server names popups: the list keeps the newest names and forgets the oldest.
  for (size_t i = 0; i < popup_geometry::max_saved + 10; ++i)
    registry.record_popup_geometry({"p" + std::to_string(i), 1, 1, 1, 1});
  // After max_saved + 10 new names, the list holds exactly max_saved entries. The newest,
  // p(max_saved+9), is at the head, and the older "map" has been dropped, so its lookup now gives
  // the fallback width 0.
  EXPECT_EQ(registry.current().popup_geometries.size(), popup_geometry::max_saved);
  EXPECT_EQ(registry.current().popup_geometries.front().name, "p" + std::to_string(popup_geometry::max_saved + 9));
  EXPECT_EQ(registry.find_popup_geometry("map").width, 0);
}

// Setting 0 after loading the system file counts as a change here. The expected sequence is
// therefore status, then audio off, then marking the system audio as 0.
TEST_F(Registry, AudioThatCannotStartIsSwitchedOffAgain) {
  recording_observer windows;
  windows.audio_starts = false;
  TConfig registry{system};
  registry.set_observer(&windows);
  registry.system().load_system_config_file("brindlemark.cfg");
  registry.set_system_audio(0);
  EXPECT_EQ(registry.get_system_audio(), 0);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"status", "audio off", "audio mark 0"}));
  windows.calls.clear();
  // Level 1 is enough for the registry's "unable to start audio" message to reach the log.
  debug_level = 1;
  log_capture log;
  // The attempt to switch on is recorded, but set_audio_output returns false. The stored value
  // therefore goes back to 0 and windows are told the mark is 0, not 1.
  registry.set_system_audio(1);
  EXPECT_EQ(registry.get_system_audio(), 0);
  EXPECT_TRUE(contains(log.text(), "TConfig::SetSystemAudio() - unable to start audio.  Disabling."));
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"status", "audio on", "audio mark 0"}));
  windows.calls.clear();
  // Audio is already 0, so nothing is requested, not even a status report.
  registry.set_system_audio(0);
  EXPECT_TRUE(windows.calls.empty()) << "unchanged";
}

// The name is kept as given for the in-memory configuration. Saving writes no file, neither above
// the root nor inside the config directory.
TEST_F(Registry, AnUnsafeCharacterNameGetsSettingsButNoFile) {
  TConfig registry{system};
  registry.switch_character_config("../../evil");
  EXPECT_EQ(registry.current().name, "../../evil");
  registry.save_character_config_file();
  EXPECT_FALSE(fs::exists(root_.path() + "/evil.cfg"));
  EXPECT_FALSE(fs::exists(config_path("evil.cfg")));
}
