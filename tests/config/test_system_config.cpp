// The system configuration file: identity, current configuration name, audio switch and the
// connection settings, with the command line's overrides.
#include <sys/stat.h>

#include <filesystem>

#include "client/widgets/screen_reader/screen_reader_settings.h"
#include "client/widgets/speech/speech_settings.h"
#include "client/widgets/spell_check/spell_check_settings.h"
#include "config_test_fixture.h"
#include "core/clock.h"

namespace fs = std::filesystem;

namespace {

// Every config file starts with this declaration; loading rejects a file without it.
const char header[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// Counts opens for writing, which each save makes, then opens the file as asked, so tests can tell
// how many times a setter saved.
int saves_seen = 0;
FILE* count_saves(const char* path, const char* mode) {
  if (mode[0] == 'w') ++saves_seen;
  return std::fopen(path, mode);
}
// Writes go to /dev/full, where every write fails for lack of space, while reads still see the
// real file.
FILE* disk_full_on_write(const char* path, const char* mode) {
  return mode[0] == 'w' ? std::fopen("/dev/full", mode) : std::fopen(path, mode);
}

}  // namespace

using SystemConfig = config_directory_test;

TEST_F(SystemConfig, RoundTripKeepsEveryValue) {
  auto& config = system;
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 0);  // no file yet: defaults
  // set_uuid stamps uuid_create_time from this clock, so the saved time is known in advance.
  loop_clock.seconds = 1700000000;
  // Each setter saves on its own, so no save call is needed; the <, > and & are written as
  // entities and come back unescaped on load.
  config.set_uuid("server<given>&id");
  config.set_session_name("Aldric");
  config.set_system_audio_enable(0);
  std::string saved = read_all(config_path("brindlemark.cfg"));
  EXPECT_EQ(saved,
            std::string(header) +
                "<system_config_list>\n"
                "  <uuid>server&lt;given&gt;&amp;id</uuid>\n"
                "  <uuid_create_time>1700000000</uuid_create_time>\n"
                "  <curr_config>Aldric</curr_config>\n"
                "  <system_audio_enable>0</system_audio_enable>\n"
                "</system_config_list>\n");

  // reset_for_test clears the values in memory, so everything checked next comes from the file;
  // load returns 1 when the file was read.
  config.reset_for_test();
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_STREQ(config.get_uuid(), "server<given>&id");
  EXPECT_EQ(config.get_uuid_create_time(), 1700000000);
  EXPECT_STREQ(config.get_session_name(), "Aldric");
  EXPECT_EQ(config.get_system_audio_enable(), 0);
}

// After a save and reload the chosen values survive, while values equal to their defaults are left
// out of the file.
TEST_F(SystemConfig, ConnectionSettingsAreReadAndOnlyChosenOnesWritten) {
  // The spell-check part's setting is registered before the load so spell_check_language is read
  // and saved with the rest.
  register_spell_check_settings(system);
  write_all(config_path("brindlemark.cfg"),
            std::string(header) +
                "<system_config_list>\n  <uuid>abc</uuid>\n  <game_host>game.example.test</game_host>\n"
                "  <rpc_port>4103</rpc_port>\n  <text_port>99999</text_port>\n  <ca_file>ca.pem</ca_file>\n"
                "  <root_key_file>root.der</root_key_file>\n  <client_key_file>client.pem</client_key_file>\n"
                "  <client_key_passphrase_file>pass.txt</client_key_passphrase_file>\n"
                "  <verify_certificates>0</verify_certificates>\n  <web_host>www.example.test</web_host>\n"
                "  <web_port>8080</web_port>\n  <spell_check_language>de_DE</spell_check_language>\n"
                "</system_config_list>\n");
  auto& config = system;
  {
    log_capture log;
    // text_port 99999 is above the port range: it is logged and the default 3102 stays, while the
    // other values load.
    ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
    EXPECT_TRUE(contains(log.text(), "port out of range in 'text_port'"));
  }
  EXPECT_EQ(config.game_host(), "game.example.test");
  EXPECT_EQ(config.rpc_port(), 4103);
  EXPECT_EQ(config.text_port(), 3102);
  EXPECT_EQ(config.ca_file(), "ca.pem");
  EXPECT_EQ(config.root_key_file(), "root.der");
  EXPECT_EQ(config.client_key_file(), "client.pem");
  EXPECT_EQ(config.client_key_passphrase_file(), "pass.txt");
  EXPECT_EQ(config.verify_certificates(), 0);
  EXPECT_EQ(config.web_host(), "www.example.test");
  EXPECT_EQ(config.web_port(), 8080);
  EXPECT_EQ(config.part_text(spell_check_language_setting), "de_DE");

  // An explicit save returns 1 on success; the reload below checks the values survive it.
  ASSERT_EQ(config.save_system_config_file(), 1);
  config.reset_for_test();
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_EQ(config.game_host(), "game.example.test");
  EXPECT_EQ(config.rpc_port(), 4103);
  EXPECT_EQ(config.verify_certificates(), 0);
  EXPECT_EQ(config.client_key_passphrase_file(), "pass.txt");
  EXPECT_EQ(config.web_port(), 8080);
  EXPECT_EQ(config.part_text(spell_check_language_setting), "de_DE");
  EXPECT_FALSE(contains(read_all(config_path("brindlemark.cfg")), "text_port")) << "defaults are not written";
  // set_part_text saves at once, as the reload without a save call shows.
  config.set_part_text(spell_check_language_setting, "fr_FR");  // a language chosen from the command line's menu
  config.reset_for_test();
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_EQ(config.part_text(spell_check_language_setting), "fr_FR");
}

// With no file and no options, each effective value is the built-in default.
TEST_F(SystemConfig, DefaultsAndCommandLineOverridesGiveTheEffectiveValues) {
  auto& config = system;
  EXPECT_STREQ(config.effective_game_host(), "127.0.0.1");
  EXPECT_EQ(config.effective_rpc_port(), 3103);
  EXPECT_EQ(config.effective_text_port(), 3102);
  EXPECT_STREQ(config.effective_ca_file(), "");
  EXPECT_EQ(config.verify_certificates(), 1);
  EXPECT_STREQ(config.effective_web_host(), "127.0.0.1");
  EXPECT_EQ(config.effective_web_port(), 80);
  // The fixture's launch options are read by the effective getters, so every option given here
  // takes the place of its stored value.
  launch = parse_launch_options({"--host", "localhost", "--rpc-port", "5000", "--text-port", "5001",
                                           "--ca-file", "/tmp/ca.pem", "--root-key", "r.der", "--client-key",
                                           "c.pem", "--client-key-passphrase-file", "p.txt", "--web-host",
                                           "web.example.test", "--web-port", "8081"});
  EXPECT_STREQ(config.effective_web_host(), "web.example.test");
  EXPECT_EQ(config.effective_web_port(), 8081);
  EXPECT_STREQ(config.effective_game_host(), "localhost");
  EXPECT_EQ(config.effective_rpc_port(), 5000);
  EXPECT_EQ(config.effective_text_port(), 5001);
  EXPECT_STREQ(config.effective_ca_file(), "/tmp/ca.pem");
  EXPECT_STREQ(config.effective_root_key_file(), "r.der");
  EXPECT_STREQ(config.effective_client_key_file(), "c.pem");
  EXPECT_STREQ(config.effective_client_key_passphrase_file(), "p.txt");
  EXPECT_EQ(config.game_host(), "127.0.0.1") << "overrides are for this run only";
}

// Without a uuid element the loader logs and makes a default identity: DFLT followed by 20
// characters from the set checked below, 24 in all, kept in memory only.
TEST_F(SystemConfig, AFileWithoutUuidGetsADefaultIdentity) {
  write_all(config_path("brindlemark.cfg"),
            std::string(header) + "<system_config_list>\n  <system_audio_enable>1</system_audio_enable>\n"
                                  "</system_config_list>\n");
  log_capture log;
  auto& config = system;
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_TRUE(contains(log.text(), "had empty uuid?"));
  std::string uuid = config.get_uuid();
  ASSERT_EQ(uuid.size(), 24u);
  EXPECT_EQ(uuid.substr(0, 4), "DFLT");
  EXPECT_EQ(uuid.substr(4).find_first_not_of("0123456789abcdefgiklmnopqrtuvwxyz"), std::string::npos) << uuid;
  EXPECT_FALSE(contains(read_all(config_path("brindlemark.cfg")), "DFLT")) << "not saved by itself";
}

// The unknown future_thing inside the list is reported once, a second top-level list is reported
// by name, and the known elements around them still load.
TEST_F(SystemConfig, UnknownElementsWarnOnceAndTheRestLoads) {
  write_all(config_path("brindlemark.cfg"),
            std::string(header) +
                "<system_config_list>\n  <uuid>abc</uuid>\n  <future_thing><nested>1</nested></future_thing>\n"
                "  <curr_config>Mira</curr_config>\n  <system_audio_enable>0</system_audio_enable>\n"
                "</system_config_list>\n<other_list><x>1</x></other_list>\n");
  log_capture log;
  auto& config = system;
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_STREQ(config.get_session_name(), "Mira");
  EXPECT_EQ(config.get_system_audio_enable(), 0);
  std::string notices = log.text();
  size_t first = notices.find("got unknown xml tag 'future_thing'");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(notices.find("got unknown xml tag 'future_thing'", first + 1), std::string::npos);
  EXPECT_TRUE(contains(notices, "load_system_config_file() - got unknown xml tag 'other_list' in file"));
}

// A tab makes the uuid value unreadable; that element alone falls back to a DFLT identity and the
// elements after it still load.
TEST_F(SystemConfig, AnUnreadableValueDoesNotLoseTheValuesAfterIt) {
  write_all(config_path("brindlemark.cfg"),
            std::string(header) + "<system_config_list>\n  <uuid>tab\there</uuid>\n  <curr_config>Mira</curr_config>\n"
                                  "  <system_audio_enable>0</system_audio_enable>\n</system_config_list>\n");
  auto& config = system;
  log_capture log;
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_STREQ(config.get_session_name(), "Mira");
  EXPECT_EQ(config.get_system_audio_enable(), 0);
  EXPECT_EQ(std::string(config.get_uuid()).substr(0, 4), "DFLT");
}

// Load returns 0 for a missing header, an empty file name or an empty directory, logging each
// reason, and a save with no directory returns 0 too.
TEST_F(SystemConfig, BadHeaderOrMissingDirectoryFails) {
  auto& config = system;
  write_all(config_path("brindlemark.cfg"), "<system_config_list></system_config_list>\n");
  log_capture log;
  EXPECT_EQ(config.load_system_config_file("brindlemark.cfg"), 0);
  EXPECT_TRUE(contains(log.text(), "bad XML header for config file"));
  EXPECT_EQ(config.load_system_config_file(""), 0);
  EXPECT_TRUE(contains(log.text(), "no config filename specified."));
  config.set_config_directory("");
  EXPECT_EQ(config.load_system_config_file("brindlemark.cfg"), 0);
  EXPECT_TRUE(contains(log.text(), "load_system_config_file(), no config file directory set."));
  EXPECT_EQ(config.save_system_config_file(), 0);
}

TEST_F(SystemConfig, SessionNameIsCutSavedOnlyOnChangeAndOmittedWhenEmpty) {
  auto& config = system;
  // A fresh configuration has an empty session name, and the save leaves out curr_config.
  config.load_system_config_file("brindlemark.cfg");
  config.save_system_config_file();
  EXPECT_FALSE(contains(read_all(config_path("brindlemark.cfg")), "curr_config"));

  // From here every open passes through count_saves.
  krel_set_file_hooks(count_saves, nullptr);
  saves_seen = 0;
  // The second identical name is no change, so only one save happens.
  config.set_session_name("Aldric");
  config.set_session_name("Aldric");
  EXPECT_EQ(saves_seen, 1);
  {
    log_capture log;
    // nullptr is refused outright: logged, no save, the old name kept.
    config.set_session_name(nullptr);
    EXPECT_EQ(saves_seen, 1);
    EXPECT_STREQ(config.get_session_name(), "Aldric");
    // An empty string logs the same message yet is applied and saved, leaving the name empty.
    config.set_session_name("");
    EXPECT_EQ(saves_seen, 2);
    EXPECT_STREQ(config.get_session_name(), "");
    EXPECT_TRUE(contains(log.text(), "Error in krel_client_system_config::set_session_name(), null/empty string."));
  }
  // 300 characters are cut to 255; setting the same long name again compares the cut result, so no
  // further save follows.
  std::string long_name(300, 'n');
  config.set_session_name(long_name.c_str());
  EXPECT_EQ(std::string(config.get_session_name()), long_name.substr(0, 255));
  config.set_session_name(long_name.c_str());  // the same once cut
  EXPECT_EQ(saves_seen, 3);

  // The audio switch follows the same rule: only a real change saves.
  config.set_system_audio_enable(1);  // unchanged
  EXPECT_EQ(saves_seen, 3);
  config.set_system_audio_enable(0);
  EXPECT_EQ(saves_seen, 4);
}

// A uuid longer than 33 characters is cut to 33; an empty one logs and is replaced by a DFLT
// identity, which unlike the load-time default is saved.
TEST_F(SystemConfig, UuidFromTheServerIsCutAndAnEmptyOneReplacedByADefault) {
  auto& config = system;
  config.load_system_config_file("brindlemark.cfg");
  std::string long_uuid(50, 'u');
  config.set_uuid(long_uuid.c_str());
  EXPECT_EQ(std::string(config.get_uuid()), long_uuid.substr(0, 33));
  log_capture log;
  config.set_uuid("");
  EXPECT_TRUE(contains(log.text(), "Error in krel_client_system_config::set_uuid(), null/empty string."));
  EXPECT_EQ(std::string(config.get_uuid()).substr(0, 4), "DFLT");
  EXPECT_TRUE(contains(read_all(config_path("brindlemark.cfg")), "<uuid>DFLT")) << "either way it is saved";
}

// Saves go through a temporary file, so a failure at either the write or the open leaves the old
// file as it was.
TEST_F(SystemConfig, AFailedSaveLeavesTheOldFileWhole) {
  auto& config = system;
  config.load_system_config_file("brindlemark.cfg");
  config.set_session_name("Aldric");
  std::string before = read_all(config_path("brindlemark.cfg"));
  ASSERT_TRUE(contains(before, "Aldric"));

  // Every write now fails; the save logs, the file on disk stays as before, and the new name
  // remains in memory.
  krel_set_file_hooks(disk_full_on_write, nullptr);
  {
    log_capture log;
    config.set_session_name("Brenna");
    EXPECT_TRUE(contains(log.text(), "unable to write to config file"));
  }
  EXPECT_EQ(read_all(config_path("brindlemark.cfg")), before);
  EXPECT_STREQ(config.get_session_name(), "Brenna") << "the value stays in memory";

  krel_set_file_hooks(nullptr, nullptr);
  {
    // probe only supplies the temporary path the save writes through; a directory there makes
    // opening it fail before the target changes.
    krel_atomic_file_writer probe(config_path("brindlemark.cfg").c_str());
    fs::create_directory(probe.temp_path());  // the temporary file cannot be created
    log_capture log;
    config.set_session_name("Cato");
    EXPECT_TRUE(contains(log.text(), "unable to open config file"));
    // Removing the directory lets the next save, Dara, go through.
    fs::remove(probe.temp_path());
  }
  EXPECT_EQ(read_all(config_path("brindlemark.cfg")), before);
  config.set_session_name("Dara");
  EXPECT_TRUE(contains(read_all(config_path("brindlemark.cfg")), "Dara")) << "the next save works again";
}

// With APPDATA unset the directory is built from USERPROFILE as AppData/Roaming/<name>, with a log
// line; USERPROFILE is unset and APPDATA set back afterwards.
TEST_F(SystemConfig, DirectoryFallsBackToUserProfile) {
  const char* saved_appdata = std::getenv("APPDATA");
  std::string appdata = saved_appdata ? saved_appdata : "";
  unsetenv("APPDATA");
  setenv("USERPROFILE", root_.path().c_str(), 1);
  log_capture log;
  EXPECT_EQ(krel_client_set_up_config_directory("Brindlemark"), root_.path() + "/AppData/Roaming/Brindlemark");
  EXPECT_TRUE(contains(log.text(), "no %APPDATA% environment variable, attempting to use %USERPROFILE% instead."));
  unsetenv("USERPROFILE");
  setenv("APPDATA", appdata.c_str(), 1);
}

// Before any load names the file, a setter keeps the value in memory but its save logs the missing
// name and the directory stays empty.
TEST_F(SystemConfig, NothingIsWrittenBeforeAFileNameIsKnown) {
  auto& config = system;
  log_capture log;
  config.set_session_name("Aldric");
  EXPECT_STREQ(config.get_session_name(), "Aldric");
  EXPECT_TRUE(contains(log.text(), "save_system_config_file(), no config filename specified."));
  EXPECT_TRUE(std::filesystem::is_empty(config_path("")));
}

// Defaults are reconnect on, session log off and screen reader mode 0; only values away from their
// defaults are written.
TEST_F(SystemConfig, ReconnectSessionLogAndScreenReaderSwitchesAreStoredOnlyWhenChosen) {
  auto& config = system;
  register_screen_reader_settings(config);
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 0);
  EXPECT_EQ(config.get_auto_reconnect(), 1);
  EXPECT_EQ(config.get_session_log(), 0);
  EXPECT_EQ(config.part_number(screen_reader_setting), 0);
  config.set_auto_reconnect(0);
  config.set_session_log(7);  // any other value means on
  // 3 is stored as 1, like session_log's 7.
  config.set_part_number(screen_reader_setting, 3);
  std::string saved = read_all(config_path("brindlemark.cfg"));
  EXPECT_TRUE(contains(saved, "<auto_reconnect>0</auto_reconnect>")) << saved;
  EXPECT_TRUE(contains(saved, "<session_log>1</session_log>")) << saved;
  EXPECT_TRUE(contains(saved, "<screen_reader_mode>1</screen_reader_mode>")) << saved;
  config.reset_for_test();
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_EQ(config.get_auto_reconnect(), 0);
  EXPECT_EQ(config.get_session_log(), 1);
  EXPECT_EQ(config.part_number(screen_reader_setting), 1);
  // Back at their defaults, all three elements leave the file.
  config.set_auto_reconnect(1);
  config.set_session_log(0);
  config.set_part_number(screen_reader_setting, 0);
  saved = read_all(config_path("brindlemark.cfg"));
  EXPECT_FALSE(contains(saved, "auto_reconnect")) << saved;
  EXPECT_FALSE(contains(saved, "session_log")) << saved;
  EXPECT_FALSE(contains(saved, "screen_reader_mode")) << saved;
}

TEST_F(SystemConfig, SpeechSettingsAreStoredOnlyWhenChosenAndTheBurstStaysInRange) {
  auto& config = system;
  register_speech_settings(config);
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 0);
  EXPECT_EQ(config.part_number(speech_output_setting), 0);
  EXPECT_EQ(config.part_number(speech_interrupt_setting), 1);
  EXPECT_EQ(config.part_number(speech_burst_lines_setting), 10);
  config.set_part_number(speech_output_setting, 5);
  config.set_part_number(speech_interrupt_setting, 0);
  config.set_part_number(speech_burst_lines_setting, 0);  // at least one line of a burst is spoken
  std::string saved = read_all(config_path("brindlemark.cfg"));
  EXPECT_TRUE(contains(saved, "<speech_output>1</speech_output>")) << saved;
  EXPECT_TRUE(contains(saved, "<speech_interrupt>0</speech_interrupt>")) << saved;
  EXPECT_TRUE(contains(saved, "<speech_burst_lines>1</speech_burst_lines>")) << saved;
  config.reset_for_test();
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_EQ(config.part_number(speech_output_setting), 1);
  EXPECT_EQ(config.part_number(speech_interrupt_setting), 0);
  EXPECT_EQ(config.part_number(speech_burst_lines_setting), 1);
  config.set_part_number(speech_output_setting, 0);
  config.set_part_number(speech_interrupt_setting, 1);
  // 5000 is above the largest burst and is held at 1000.
  config.set_part_number(speech_burst_lines_setting, 5000);
  EXPECT_EQ(config.part_number(speech_burst_lines_setting), 1000);
  // With all three back at their defaults nothing named speech is left in the file.
  config.set_part_number(speech_burst_lines_setting, 10);
  saved = read_all(config_path("brindlemark.cfg"));
  EXPECT_FALSE(contains(saved, "speech")) << saved;
}

// A part setting is a number with default and range or a text with default; a second registration
// of a name, even with other values, and an empty name are refused.
TEST_F(SystemConfig, PartSettingsLoadInRangeAndAreRegisteredOnce) {
  auto& config = system;
  ASSERT_TRUE(config.register_part_setting(part_system_setting::number("meter_lines", 4, 2, 9)));
  ASSERT_TRUE(config.register_part_setting(part_system_setting::text("voice", "plain")));
  EXPECT_FALSE(config.register_part_setting(part_system_setting::number("meter_lines", 1, 0, 1)));
  EXPECT_FALSE(config.register_part_setting(part_system_setting::number("", 0)));
  write_all(config_path("brindlemark.cfg"),
            std::string(header) +
                "<system_config_list>\n  <uuid>abc</uuid>\n  <meter_lines>5000</meter_lines>\n  <voice></voice>\n"
                "</system_config_list>\n");
  ASSERT_EQ(config.load_system_config_file("brindlemark.cfg"), 1);
  EXPECT_EQ(config.part_number("meter_lines"), 9) << "a hand-edited value is brought into range";
  EXPECT_EQ(config.part_text("voice"), "plain") << "an empty text keeps the default";
  EXPECT_EQ(config.part_number("unregistered"), 0);
  // Setting an empty text is ignored as well, leaving plain.
  config.set_part_text("voice", "");
  EXPECT_EQ(config.part_text("voice"), "plain");
  config.set_part_number("meter_lines", 4);
  EXPECT_FALSE(contains(read_all(config_path("brindlemark.cfg")), "meter_lines")) << "the default is not written";
  config.reset_for_test();
  EXPECT_EQ(config.part_number("meter_lines"), 4) << "registrations outlive a reset";
}
