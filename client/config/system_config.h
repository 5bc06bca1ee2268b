// krel_client_system_config: what belongs to the installation rather than to a character: the
// client identity, the character configuration current last, the audio switch, where the game
// server and web site are, and the settings parts keep there. Read once at boot from "brindlemark.cfg" in the configuration
// directory and written whenever one of its values changes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct krel_launch_options;

// A setting a part keeps in the installation's file rather than in a character's: a number in
// [low, high] (a 0..1 range is a switch: any other number read means 1) or, with is_text, a text
// that is never empty. Written only when it differs from its default.
struct part_system_setting {
  std::string element;
  int default_value = 0;
  int low = 0;
  int high = 1;
  bool is_text = false;
  std::string default_text;

  static part_system_setting number(std::string element, int default_value, int low = 0, int high = 1) {
    part_system_setting setting;
    setting.element = std::move(element);
    setting.default_value = default_value;
    setting.low = low;
    setting.high = high;
    return setting;
  }
  static part_system_setting text(std::string element, std::string default_text) {
    part_system_setting setting;
    setting.element = std::move(element);
    setting.is_text = true;
    setting.default_text = std::move(default_text);
    return setting;
  }
};

class krel_client_system_config {
 public:
  // The command line's choices override the file's values in the effective_ getters; without
  // them (null) the file's values are the effective ones. They must outlive this object.
  explicit krel_client_system_config(const krel_launch_options* launch = nullptr) : launch_(launch) {}

  static constexpr int max_session_name_chars = 255;
  static constexpr int max_uuid_chars = 33;

  static constexpr const char* default_game_host = "127.0.0.1";
  static constexpr int default_rpc_port = 3103;
  static constexpr int default_text_port = 3102;
  static constexpr const char* default_web_host = "127.0.0.1";
  static constexpr int default_web_port = 80;

  int load_system_config_file(const char* file_name);
  // 1 when the file was written in full (a failed save leaves the old file as it was).
  int save_system_config_file();

  void set_session_name(const char* name);
  void set_uuid(const char* text);
  void set_system_audio_enable(int enable);
  // A connection dropped while playing is tried again by itself (1, the default) or not (0).
  void set_auto_reconnect(int enable);
  // Every connection's shown text is kept in a dated file of "logs" (1) or not (0, the default).
  void set_session_log(int enable);

  // The parts' own settings. A part registers them before the file is read (the application asks
  // every part first), so their elements load like any other; false for an element already used.
  bool register_part_setting(part_system_setting setting);
  // The value of a registered setting; 0 or an empty text for an element no part registered.
  int part_number(std::string_view element) const;
  const std::string& part_text(std::string_view element) const;
  // Kept in the setting's range (an empty text is ignored); the file is saved when it changed.
  void set_part_number(std::string_view element, int value);
  void set_part_text(std::string_view element, const std::string& text);

  // The identity; a default one is made first if there is none yet.
  const char* get_uuid();
  int get_uuid_create_time() const { return uuid_create_time_; }
  const char* get_session_name() const { return session_name_.c_str(); }
  int get_system_audio_enable() const { return system_audio_enable_; }
  int get_auto_reconnect() const { return auto_reconnect_; }
  int get_session_log() const { return session_log_; }

  // Connection settings as stored in the file (empty texts mean "not set").
  const std::string& game_host() const { return game_host_; }
  int rpc_port() const { return rpc_port_; }
  int text_port() const { return text_port_; }
  const std::string& ca_file() const { return ca_file_; }
  const std::string& root_key_file() const { return root_key_file_; }
  const std::string& client_key_file() const { return client_key_file_; }
  const std::string& client_key_passphrase_file() const { return client_key_passphrase_file_; }
  int verify_certificates() const { return verify_certificates_; }
  const std::string& web_host() const { return web_host_; }
  int web_port() const { return web_port_; }

  // The values this run uses: the command line's choice where one was given, else the file's.
  const char* effective_game_host() const;
  int effective_rpc_port() const;
  int effective_text_port() const;
  const char* effective_ca_file() const;
  const char* effective_root_key_file() const;
  const char* effective_client_key_file() const;
  const char* effective_client_key_passphrase_file() const;
  const char* effective_web_host() const;
  int effective_web_port() const;

  // The configuration directory, where "brindlemark.cfg" and everything else the client keeps
  // lives; null until set (the application sets it once it has set the directory up).
  const char* config_directory() const { return directory_.empty() ? nullptr : directory_.c_str(); }
  void set_config_directory(std::string directory) { directory_ = std::move(directory); }

  // Back to the state before any load (tests); the directory and the parts' registrations stay.
  void reset_for_test();

 private:
  void create_default_uuid();
  void load_xml_system_config(class krel_xml_reader& reader);
  bool load_connection_setting(class krel_xml_reader& reader, const char* name);
  void write_connection_settings(class krel_xml_writer& writer) const;
  struct part_value {
    part_system_setting setting;
    int number = 0;
    std::string text;
  };
  part_value* find_part_setting(std::string_view element);
  const part_value* find_part_setting(std::string_view element) const;
  bool load_part_setting(class krel_xml_reader& reader, const char* name);
  void write_part_settings(class krel_xml_writer& writer) const;

  const krel_launch_options* launch_ = nullptr;
  std::string directory_;
  std::string file_name_;
  std::string session_name_;
  int system_audio_enable_ = 1;
  int auto_reconnect_ = 1;
  int session_log_ = 0;
  std::string uuid_;
  int uuid_create_time_ = 0;

  std::string game_host_ = default_game_host;
  int rpc_port_ = default_rpc_port;
  int text_port_ = default_text_port;
  std::string ca_file_;
  std::string root_key_file_;
  std::string client_key_file_;
  std::string client_key_passphrase_file_;
  int verify_certificates_ = 1;
  std::string web_host_ = default_web_host;
  int web_port_ = default_web_port;
  std::vector<part_value> part_settings_;
};
