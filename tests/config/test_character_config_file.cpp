// Character configuration files: every field through save and load, the sanity rules, older
// element names, popup order, unsafe names and saves that fail half-way.
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "client/config/character_config_file.h"
#include "config_test_fixture.h"
#include "core/xml_reader.h"

namespace fs = std::filesystem;

namespace {

// The XML declaration that a saved file starts with; the layout test checks this prefix.
const char header[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// Builds a one-character file by hand: the name element, then the given body elements.
std::string single_config(const std::string& name, const std::string& body) {
  return std::string(header) + "<single_config>\n  <name>" + name + "</name>\n" + body + "</single_config>\n";
}

// Installed as the open hook, this sends each write-mode open to /dev/full, where writes fail for
// lack of space, while reads open the real path.
FILE* disk_full_on_write(const char* path, const char* mode) {
  return mode[0] == 'w' ? std::fopen("/dev/full", mode) : std::fopen(path, mode);
}

// A configuration whose every value differs from the defaults and from the other fields.
character_config everything_changed(const std::string& name) {
  // Each key gets a value that differs from its default, chosen by its sanity rule, so a save or
  // load that drops or mixes up a field is caught.
  character_config c;
  c.name = name;
  c.font = "Monospace Bold 13";
  c.font_size = 13;
  c.button_font = "Sans 7";
  c.button_font_lsize = 7;
  for (int i = 0; i < character_config_key_count; ++i) {
    auto key = static_cast<character_config_key>(i);
    const auto& info = config_key_info(key);
    int value = info.default_value;
    switch (info.sanity) {
      // low_bit flips 0 and 1.
      case config_sanity::low_bit: value = 1 - value; break;
      // Uses the range's low end, or low + 1 when the default is already low.
      case config_sanity::replace_outside: value = value == info.low ? info.low + 1 : info.low; break;
      case config_sanity::clamp:
      // Uses whichever end of the range the default is not.
      case config_sanity::replace_below: value = value == info.low ? info.high : info.low; break;
      // Adding the key's index keeps unranged keys that share a default apart.
      case config_sanity::none: value = value + 40 + i; break;
    }
    // These two must agree with the font strings above, "... 13" and "Sans 7", whatever the rule
    // gave.
    if (key == character_config_key::font_size) value = 13;
    if (key == character_config_key::button_font_lsize) value = 7;
    c.set(key, value);
  }
  // The second entry holds characters that XML must escape, plus a negative x.
  c.popup_geometries.push_back({"inventory", 10, 20, 300, 400});
  c.popup_geometries.push_back({"who <list> & co", -5, 0, 1, 2});
  return c;
}

// Compares name, fonts and every keyed value; the tests check popup entries on their own.
void expect_same_settings(const character_config& a, const character_config& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.font, b.font);
  EXPECT_EQ(a.button_font, b.button_font);
  for (int i = 0; i < character_config_key_count; ++i) {
    auto key = static_cast<character_config_key>(i);
    EXPECT_EQ(a.get(key), b.get(key)) << config_key_info(key).element;
  }
}

}  // namespace

using CharacterConfigFile = config_directory_test;

TEST_F(CharacterConfigFile, SaveAndLoadKeepEveryField) {
  character_config saved = everything_changed("Aldric");
  for (int i = 0; i < character_config_key_count; ++i) {
    auto key = static_cast<character_config_key>(i);
    // Round-trip precondition: a field still at its default would match even if it were never
    // saved.
    EXPECT_NE(saved.get(key), config_key_info(key).default_value) << config_key_info(key).element;
  }
  ASSERT_EQ(save_config_xml(system.config_directory(), saved), 1);
  character_config loaded;
  // Starting from defaults means a field left out of the file would show as a default and fail the
  // comparison.
  loaded.load_defaults(nullptr, nullptr);
  ASSERT_EQ(load_config_file(system.config_directory(), "Aldric", loaded), 1);
  expect_same_settings(loaded, saved);
  ASSERT_EQ(loaded.popup_geometries.size(), 2u);
  // The file lists the newest first; reading pushes each at the head, so the order turns round.
  EXPECT_EQ(loaded.popup_geometries.front().name, "who <list> & co");
  EXPECT_EQ(loaded.popup_geometries.front().x, -5);
  EXPECT_EQ(loaded.popup_geometries.back().name, "inventory");
  EXPECT_EQ(loaded.popup_geometries.back().height, 400);
}

TEST_F(CharacterConfigFile, FileLayoutFollowsTheFieldOrder) {
  character_config c;
  c.load_defaults(nullptr, nullptr);
  c.name = "Mira";
  c.font = "Mono 10";
  c.popup_geometries.push_back({"map", 1, 2, 3, 4});
  ASSERT_EQ(save_config_xml(system.config_directory(), c), 1);
  std::string text = read_all(config_path("char_configs/Mira.cfg"));
  // rfind with position 0 matches only at the start, so this checks that the file begins with the
  // header.
  EXPECT_EQ(text.rfind(header, 0), 0u);
  const char* order[] = {"<single_config>\n", "  <name>Mira</name>\n", "  <font>Mono 10</font>\n",
                         "  <font_size>10</font_size>\n", "  <button_font></button_font>\n",
                         "  <button_font_lsize>10</button_font_lsize>\n", "  <keypad_walking>1</keypad_walking>\n",
                         "  <current_layout>2</current_layout>\n", "  <colorflash_enable>1</colorflash_enable>\n",
                         "  <popup_window_list>\n", "    <single_popup_window>\n", "      <name>map</name>\n",
                         "      <height>4</height>\n", "  </popup_window_list>\n", "</single_config>\n"};
  // at moves to each match, so every piece must appear after the one before it.
  size_t at = 0;
  for (const char* piece : order) {
    size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    at = found;
  }
  EXPECT_FALSE(contains(text, "button_font_size")) << "older names are never written";
}

TEST_F(CharacterConfigFile, SanityCheckForcesValuesIntoRange) {
  struct sanity_case {
    const char* element;
    int stored;
    character_config_key key;
    int loaded;
  };
  // Expected results: font_size 200 and 1 become 10 while 150 stays; input_height 20 becomes 48;
  // current_layout 7 becomes 2 and -4 becomes 0; theme_bg_setting -1 becomes 3 while 12 stays;
  // keypad_walking 2 gives 0 and url_hotlinking 3 gives 1; current_theme and button_font_lsize
  // keep any value.
  const sanity_case cases[] = {
      {"font_size", 200, character_config_key::font_size, 10},
      {"font_size", 1, character_config_key::font_size, 10},
      {"font_size", 150, character_config_key::font_size, 150},
      {"input_height", 20, character_config_key::input_height, 48},
      {"input_height", 800, character_config_key::input_height, 800},
      {"current_layout", 7, character_config_key::current_layout, 2},
      {"current_layout", -4, character_config_key::current_layout, 0},
      {"font_colors_setting", 4, character_config_key::font_colors_setting, 0},
      {"theme_bg_setting", -1, character_config_key::theme_bg_setting, 3},
      {"theme_bg_setting", 12, character_config_key::theme_bg_setting, 12},
      {"keypad_walking", 2, character_config_key::keypad_walking, 0},
      {"url_hotlinking", 3, character_config_key::url_hotlinking, 1},
      {"current_theme", -9, character_config_key::current_theme, -9},
      {"button_font_lsize", 500, character_config_key::button_font_lsize, 500},
  };
  for (const auto& c : cases) {
    // Each case rewrites the same file with only that element, so every other field stays at its
    // default.
    write_all(config_path("char_configs/Aldric.cfg"),
              single_config("Aldric", std::string("  <") + c.element + ">" + std::to_string(c.stored) + "</" +
                                          c.element + ">\n"));
    character_config config;
    config.load_defaults(nullptr, nullptr);
    ASSERT_EQ(load_config_file(system.config_directory(), "Aldric", config), 1);
    EXPECT_EQ(config.get(c.key), c.loaded) << c.element << " " << c.stored;
  }
}

TEST_F(CharacterConfigFile, OlderElementNamesAreUnderstood) {
  struct older_case {
    const char* body;
    character_config_key key;
    int loaded;
  };
  // button_font_size 8 is read, but button_font_lsize stays 10. zmud_color_display 1 gives 2,
  // bright_color_display 5 gives 1, gmud_color_display 1 gives 3 and 0 gives 0. use_new_layout 1
  // gives layout 1 and 2 gives 0.
  const older_case cases[] = {
      {"<button_font_size>8</button_font_size>", character_config_key::button_font_lsize, 10},
      {"<zmud_color_display>1</zmud_color_display>", character_config_key::font_colors_setting, 2},
      {"<bright_color_display>5</bright_color_display>", character_config_key::font_colors_setting, 1},
      {"<gmud_color_display>1</gmud_color_display>", character_config_key::font_colors_setting, 3},
      {"<gmud_color_display>0</gmud_color_display>", character_config_key::font_colors_setting, 0},
      {"<use_new_layout>1</use_new_layout>", character_config_key::current_layout, 1},
      {"<use_new_layout>2</use_new_layout>", character_config_key::current_layout, 0},
  };
  for (const auto& c : cases) {
    write_all(config_path("char_configs/Old.cfg"), single_config("Old", std::string("  ") + c.body + "\n"));
    character_config config;
    config.load_defaults(nullptr, nullptr);
    ASSERT_EQ(load_config_file(system.config_directory(), "Old", config), 1) << c.body;
    EXPECT_EQ(config.get(c.key), c.loaded) << c.body;
  }
}

TEST_F(CharacterConfigFile, PopupEntriesReverseOnEachLoadAndSave) {
  // Each entry carries an unknown junk element, and the list ends with a stray element; the load
  // must skip both.
  std::string body = "  <popup_window_list>\n";
  for (const char* name : {"first", "second", "third"}) {
    body += std::string("    <single_popup_window><name>") + name +
            "</name><x>1</x><junk>z</junk></single_popup_window>\n";
  }
  body += "    <stray>1</stray>\n  </popup_window_list>\n";
  write_all(config_path("char_configs/Pop.cfg"), single_config("Pop", body));
  character_config config;
  config.load_defaults(nullptr, nullptr);
  ASSERT_EQ(load_config_file(system.config_directory(), "Pop", config), 1);
  std::vector<std::string> names;
  for (const auto& p : config.popup_geometries) names.push_back(p.name);
  // Entries are pushed at the head as they are read, so the file order is reversed.
  EXPECT_EQ(names, (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_EQ(config.popup_geometries.front().y, 48) << "absent values keep the entry defaults";
  // Saving writes from the head, so third now comes before first in the file. Each load and save
  // cycle turns the order round.
  ASSERT_EQ(save_config_xml(system.config_directory(), config), 1);
  std::string text = read_all(config_path("char_configs/Pop.cfg"));
  EXPECT_LT(text.find("third"), text.find("second"));
  EXPECT_LT(text.find("second"), text.find("first"));
}

TEST_F(CharacterConfigFile, ASingleConfigForAnotherCharacterIsNotAMatch) {
  // The first record has an empty name and the second is Brenna's; neither is Aldric's, so the
  // load returns 0 and logs both.
  write_all(config_path("char_configs/Aldric.cfg"),
            std::string(header) + "<single_config><name></name><url_hotlinking>0</url_hotlinking></single_config>\n" +
                "<single_config><name>Brenna</name><local_echo>0</local_echo></single_config>\n");
  // Level 1 makes the two rejections appear in the captured log.
  debug_level = 1;
  log_capture log;
  character_config config;
  config.load_defaults(nullptr, nullptr);
  EXPECT_EQ(load_config_file(system.config_directory(), "Aldric", config), 0);
  EXPECT_TRUE(contains(log.text(), "missing name for loaded config.  Ignoring."));
  EXPECT_TRUE(contains(log.text(), "got bad name 'Brenna' for loaded config 'Aldric'."));
  // A character with no file at all also returns 0.
  EXPECT_EQ(load_config_file(system.config_directory(), "Nobody", config), 0);
}

TEST_F(CharacterConfigFile, UnsafeNamesNeverBecomePaths) {
  // Rejected: path separators, a leading dot, "..", control characters, the empty name, DEL and a
  // byte above 127.
  const char* unsafe[] = {"../brindlemark", "a/b", "a\\b", "..", ".hidden", "x..y", "tab\there", "bell\a",
                          "", "del\x7f", "caf\xe9"};
  for (const char* name : unsafe) EXPECT_FALSE(character_name_is_safe_for_file(name)) << name;
  EXPECT_FALSE(character_name_is_safe_for_file(nullptr));
  // 256 characters is too long, while 255 is accepted just below.
  EXPECT_FALSE(character_name_is_safe_for_file(std::string(256, 'a').c_str()));
  const std::string longest(255, 'a');
  // Accepted: spaces, a dot between letters, hyphen, underscore, apostrophe, and the 255-character
  // name.
  for (const char* name : {"Aldric", "Old Tom", "x.y", longest.c_str(), "a-b_c'd"}) {
    EXPECT_TRUE(character_name_is_safe_for_file(name)) << name;
  }

  // Writing: nothing appears outside char_configs/, nor anywhere for the unsafe name.
  std::string system_file = config_path("brindlemark.cfg");
  // This file sits one level above char_configs/, where "../brindlemark.cfg" would land if the
  // name became a path.
  write_all(system_file, "precious");
  character_config evil;
  evil.load_defaults(nullptr, nullptr);
  evil.name = "../brindlemark";
  EXPECT_EQ(save_config_xml(system.config_directory(), evil), 0);
  EXPECT_EQ(read_all(system_file), "precious");
  evil.name = "../../escape";
  EXPECT_EQ(save_config_xml(system.config_directory(), evil), 0);
  EXPECT_FALSE(fs::exists(root_.path() + "/escape.cfg"));

  // Reading: a planted file outside char_configs/ is not read.
  write_all(config_path("planted.cfg"), single_config("../planted", "  <url_hotlinking>0</url_hotlinking>\n"));
  character_config victim;
  victim.load_defaults(nullptr, nullptr);
  // Returns 0, and url_hotlinking keeps its default 1, so nothing from the planted file was
  // applied.
  EXPECT_EQ(load_config_file(system.config_directory(), "../planted", victim), 0);
  EXPECT_EQ(victim.url_hotlinking, 1);
}

TEST_F(CharacterConfigFile, AFailedSaveLeavesTheOldFileWhole) {
  character_config c = everything_changed("Aldric");
  ASSERT_EQ(save_config_xml(system.config_directory(), c), 1);
  std::string before = read_all(config_path("char_configs/Aldric.cfg"));
  // One value is flipped, so a write that succeeded would change the file.
  c.url_hotlinking = 1 - c.url_hotlinking;
  // The hook is removed straight after, so later reads use the real paths.
  krel_set_file_hooks(disk_full_on_write, nullptr);
  EXPECT_EQ(save_config_xml(system.config_directory(), c), 0);
  krel_set_file_hooks(nullptr, nullptr);
  EXPECT_EQ(read_all(config_path("char_configs/Aldric.cfg")), before);
  // Counting the folder's entries shows the failed save left only the original file.
  size_t files = 0;
  for (auto& entry : fs::directory_iterator(config_path("char_configs"))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(CharacterConfigFile, ReadsTheSameWhenTheFileArrivesOneByteAtATime) {
  character_config saved = everything_changed("Aldric");
  ASSERT_EQ(save_config_xml(system.config_directory(), saved), 1);
  std::string text = read_all(config_path("char_configs/Aldric.cfg"));
  // The XML declaration line is dropped, so both readers start at single_config.
  std::string body = text.substr(text.find('\n') + 1);

  krel_xml_memory_reader whole(body.data(), body.size());
  char tag[100];
  // read_tag takes the opening tag before load_config_xml reads the fields, the same way for both
  // readers.
  ASSERT_EQ(whole.read_tag(tag, sizeof tag), 1);
  character_config from_memory;
  load_config_xml(whole, from_memory);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Writes one byte per call and then closes the write end, so the reader gets end of file after
  // the last byte.
  std::thread feeder([&] {
    for (char c : body) {
      if (write(fds[1], &c, 1) != 1) break;
    }
    close(fds[1]);
  });
  FILE* stream = fdopen(fds[0], "rb");
  // With no stdio buffer, the reader sees the bytes only as the pipe delivers them.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  krel_xml_file_reader piecemeal(stream);
  ASSERT_EQ(piecemeal.read_tag(tag, sizeof tag), 1);
  character_config from_pipe;
  load_config_xml(piecemeal, from_pipe);
  // The join comes after the load: the reader drains the pipe, so the feeder cannot stay blocked
  // on a full pipe.
  feeder.join();
  std::fclose(stream);
  expect_same_settings(from_pipe, from_memory);
  // Together these show that the pipe read equals the memory read and the memory read equals what
  // was saved.
  expect_same_settings(from_memory, saved);
  EXPECT_EQ(from_pipe.popup_geometries.size(), 2u);
}
