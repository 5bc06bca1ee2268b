/*
 * Loads, holds and saves the system-wide settings file in the configuration directory. It covers
 * the client uuid, the chosen character configuration, the audio, reconnect and logging switches,
 * the connection settings, and settings that parts register at run time. Loading walks the
 * system_config_list element and offers each child first to the fixed fields, then to the
 * connection table, then to the registered part settings. A setter that changes a value saves the
 * whole file at once. Command-line values override the stored connection settings through the
 * effective_ getters without ever being saved.
 */
#include "client/config/system_config.h"

#include <algorithm>
#include <cstring>

#include "client/config/launch_options.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

constexpr int subsystem = krel_subsystem_client_configdir;
constexpr int tag_capacity = 1001;

// A null middle part is shown as "(null)", so the notice can always be built.
void notify(const char* head, const char* middle, const char* tail, int category) {
  krel_string_buffer text(head);
  text.append(middle ? middle : "(null)").append(tail);
  library_code_notify(text.text(), category, subsystem);
}

// Copies at most limit characters and stops early at a terminating zero; for example, limit 4 on
// "abcdef" gives "abcd".
std::string cut(const char* text, int limit) { return std::string(text, strnlen(text, static_cast<size_t>(limit))); }

}  // namespace

int krel_client_system_config::load_system_config_file(const char* file_name) {
  const char* directory = config_directory();
  if (!directory) {
    library_code_notify("Error in krel_client_system_config::load_system_config_file(), no config file directory set.", krel_notice_sanity, subsystem);
    return 0;
  }
  if (!file_name || !*file_name) {
    library_code_notify("Error in krel_client_system_config::load_system_config_file(), no config filename specified.", krel_notice_sanity, subsystem);
    return 0;
  }
  // The name is stored before the file is opened, so later saves target this file even when
  // loading it failed, for example on first run.
  file_name_ = file_name;
  krel_string_buffer path(directory);
  path.append("/").append(file_name);
  FILE* file = krel_fopen(path.text(), "rb");
  if (!file) {
    notify("Warning in krel_client_system_config::load_system_config_file() - unable to open config file '",
           path.text(), "'", 32);
    return 0;
  }
  notify("krel_client_system_config::load_system_config_file() - got config file '", path.text(), "'", 256);
  char line[1001];
  // Only the first line is checked as the XML header before the reader takes over the rest of the
  // stream.
  fget_line(file, line, sizeof line);
  if (!krel_xml_reader::check_xml_header_string(line)) {
    notify("Error in krel_client_system_config::load_system_config_file() - bad XML header for config file '",
           path.text(), "'", 16);
    krel_fclose(file);
    return 0;
  }
  krel_xml_file_reader reader(file);
  char name[tag_capacity];
  // Top-level elements other than system_config_list are skipped with a warning; several
  // system_config_list elements are each read in turn.
  while (reader.read_tag(name, sizeof name)) {
    if (std::strcmp(name, "system_config_list") == 0) {
      load_xml_system_config(reader);
    } else {
      krel_string_buffer warning("Warning in krel_client_system_config::load_system_config_file() - got unknown xml tag '");
      warning.append(name).append("' in file '").append(path.text()).append("'");
      library_code_notify(warning.text(), krel_notice_fwarn, subsystem);
      reader.skip_data();
    }
  }
  krel_fclose(file);
  // A file without a uuid gets a generated one in memory only; nothing is saved here.
  if (uuid_.empty()) {
    notify("Error in krel_client_system_config::load_system_config_file() - file '", path.text(), "' had empty uuid?",
           16);
    create_default_uuid();
  }
  return 1;
}

void krel_client_system_config::load_xml_system_config(krel_xml_reader& reader) {
  char name[tag_capacity];
  while (reader.read_tag(name, sizeof name)) {
    if (std::strcmp(name, "curr_config") == 0) {
      // One byte more than the longest name, for the terminating zero; a failed read keeps the
      // previous name.
      char text[max_session_name_chars + 1];
      if (reader.read_data(text, sizeof text)) session_name_ = text;
    } else if (std::strcmp(name, "system_audio_enable") == 0) {
      reader.read_data(&system_audio_enable_);
    } else if (std::strcmp(name, "auto_reconnect") == 0 || std::strcmp(name, "session_log") == 0) {
      int value = 0;
      // The two switches share one branch and are told apart by their first letter; any nonzero
      // value is stored as 1.
      if (reader.read_data(&value)) (name[0] == 'a' ? auto_reconnect_ : session_log_) = value ? 1 : 0;
    } else if (std::strcmp(name, "uuid_create_time") == 0) {
      reader.read_data(&uuid_create_time_);
    } else if (std::strcmp(name, "uuid") == 0) {
      char text[max_uuid_chars + 1];
      if (reader.read_data(text, sizeof text)) uuid_ = text;
      notify("krel_client_system_config::load_xml_system_config() - loaded uuid '", uuid_.c_str(), "'", 256);
    } else if (!load_connection_setting(reader, name) && !load_part_setting(reader, name)) {
      notify("Warning in krel_client_system_config::load_xml_system_config() - got unknown xml tag '", name, "'", 32);
      reader.skip_data();
    }
  }
}

// The connection settings: written only when they differ from the built-in values, so a later
// change of those values reaches every installation that never chose its own.
bool krel_client_system_config::load_connection_setting(krel_xml_reader& reader, const char* name) {
  struct text_setting {
    const char* element;
    std::string krel_client_system_config::*field;
  };
  // Member pointers let one loop read each text setting into its own field by element name.
  static const text_setting texts[] = {
      {"game_host", &krel_client_system_config::game_host_},
      {"ca_file", &krel_client_system_config::ca_file_},
      {"root_key_file", &krel_client_system_config::root_key_file_},
      {"client_key_file", &krel_client_system_config::client_key_file_},
      {"client_key_passphrase_file", &krel_client_system_config::client_key_passphrase_file_},
      {"web_host", &krel_client_system_config::web_host_},
  };
  for (const auto& setting : texts) {
    if (std::strcmp(name, setting.element) != 0) continue;
    char text[1001];
    if (reader.read_data(text, sizeof text)) this->*setting.field = text;
    // A tag found in the table is claimed whether or not its value could be read.
    return true;
  }
  if (std::strcmp(name, "rpc_port") == 0 || std::strcmp(name, "text_port") == 0 || std::strcmp(name, "web_port") == 0) {
    int value = 0;
    if (reader.read_data(&value)) {
      // A port outside 1..65535, such as 0 or 70000, leaves the current value in place and raises
      // a warning.
      if (value >= 1 && value <= 65535) {
        (name[0] == 'r' ? rpc_port_ : name[0] == 't' ? text_port_ : web_port_) = value;
      } else {
        notify("Warning in krel_client_system_config::load_xml_system_config() - port out of range in '", name,
               "', keeping the default.", 32);
      }
    }
    return true;
  }
  if (std::strcmp(name, "verify_certificates") == 0) {
    int value = 1;
    // Any nonzero value counts as on.
    if (reader.read_data(&value)) verify_certificates_ = value ? 1 : 0;
    return true;
  }
  return false;
}

void krel_client_system_config::write_connection_settings(krel_xml_writer& writer) const {
  if (game_host_ != default_game_host) writer.write_leaf("game_host", game_host_.c_str());
  if (rpc_port_ != default_rpc_port) writer.write_leaf("rpc_port", rpc_port_);
  if (text_port_ != default_text_port) writer.write_leaf("text_port", text_port_);
  // File paths are written only when set, and certificate checking only when switched off, so an
  // untouched configuration holds none of these elements.
  if (!ca_file_.empty()) writer.write_leaf("ca_file", ca_file_.c_str());
  if (!root_key_file_.empty()) writer.write_leaf("root_key_file", root_key_file_.c_str());
  if (!client_key_file_.empty()) writer.write_leaf("client_key_file", client_key_file_.c_str());
  if (!client_key_passphrase_file_.empty()) {
    writer.write_leaf("client_key_passphrase_file", client_key_passphrase_file_.c_str());
  }
  if (!verify_certificates_) writer.write_leaf("verify_certificates", verify_certificates_);
  if (web_host_ != default_web_host) writer.write_leaf("web_host", web_host_.c_str());
  if (web_port_ != default_web_port) writer.write_leaf("web_port", web_port_);
}

int krel_client_system_config::save_system_config_file() {
  const char* directory = config_directory();
  if (!directory) {
    library_code_notify("Error in krel_client_system_config::save_system_config_file(), no config file directory set.", krel_notice_sanity, subsystem);
    return 0;
  }
  if (file_name_.empty()) {
    // Nothing was loaded yet, so there is no file to replace.
    library_code_notify("Error in krel_client_system_config::save_system_config_file(), no config filename specified.", krel_notice_sanity, subsystem);
    return 0;
  }
  krel_string_buffer path(directory);
  path.append("/").append(file_name_.c_str());
  // Output goes through the atomic writer, which replaces the file only on commit; each early
  // return below leaves the previous file as it was.
  krel_atomic_file_writer output(path.text());
  FILE* file = output.open();
  if (!file) {
    notify("Error in krel_client_system_config::save_system_config_file() - unable to open config file '",
           path.text(), "'", 16);
    return 0;
  }
  krel_xml_file_writer writer(file);
  if (!writer.write_header()) {
    notify("Error in krel_client_system_config::save_system_config_file() - unable to write to config file '",
           path.text(), "'", 16);
    return 0;  // the writer's destructor drops the partial file
  }
  notify("krel_client_system_config::save_system_config_file() - writing config file '", path.text(), "'", 256);
  writer.write_tag("system_config_list", true);
  // The uuid and its creation time are always written, even when the uuid is empty; the session
  // name is written only when one is set.
  writer.write_leaf("uuid", uuid_.c_str());
  writer.write_leaf("uuid_create_time", uuid_create_time_);
  if (!session_name_.empty()) writer.write_leaf("curr_config", session_name_.c_str());
  writer.write_leaf("system_audio_enable", system_audio_enable_);
  // Like the connection settings, only a choice that differs from the built-in value is written.
  if (!auto_reconnect_) writer.write_leaf("auto_reconnect", auto_reconnect_);
  if (session_log_) writer.write_leaf("session_log", session_log_);
  write_connection_settings(writer);
  write_part_settings(writer);
  writer.end_tag("system_config_list", true);
  // A write error anywhere in the body, or a failed commit, fails the whole save.
  if (writer.failed() || !output.commit()) {
    notify("Error in krel_client_system_config::save_system_config_file() - unable to write to config file '",
           path.text(), "'", 16);
    return 0;
  }
  return 1;
}

void krel_client_system_config::create_default_uuid() {
  // Generated uuids are "DFLT" followed by 20 random characters, then cut to max_uuid_chars.
  krel_string_buffer text("DFLT");
  random_readable_name_chars(text, 20);
  uuid_ = cut(text.text(), max_uuid_chars);
  notify("krel_client_system_config::create_default_uuid() - created default uuid '", uuid_.c_str(), "'", 256);
}

// Creates a uuid on first use when none is held; the generated one is not saved by this call.
const char* krel_client_system_config::get_uuid() {
  if (uuid_.empty()) create_default_uuid();
  return uuid_.c_str();
}

void krel_client_system_config::set_uuid(const char* text) {
  if (text && *text) {
    uuid_ = cut(text, max_uuid_chars);
    // The creation time is the loop clock's seconds at the moment the uuid is set.
    uuid_create_time_ = static_cast<int>(loop_clock.seconds);
    notify("krel_client_system_config::set_uuid() - final uuid '", uuid_.c_str(), "'", 256);
  } else {
    library_code_notify("Error in krel_client_system_config::set_uuid(), null/empty string.", krel_notice_sanity, subsystem);
    // A null or empty text still leaves a uuid, a generated one, which is saved below like a given
    // one.
    create_default_uuid();
  }
  save_system_config_file();
}

void krel_client_system_config::set_session_name(const char* name) {
  if (!name) {
    library_code_notify("Error in krel_client_system_config::set_session_name(), null/empty string.", krel_notice_sanity, subsystem);
    return;
  }
  // The name is cut before comparing, so a longer name whose first max_session_name_chars
  // characters match the current name changes nothing.
  std::string wanted = cut(name, max_session_name_chars);
  if (wanted == session_name_) return;
  session_name_.clear();
  // An empty name clears the stored one and is still saved, after a notice; a null name returns
  // above with nothing changed.
  if (*name) session_name_ = wanted;
  else library_code_notify("Error in krel_client_system_config::set_session_name(), null/empty string.", krel_notice_sanity, subsystem);
  save_system_config_file();
}

void krel_client_system_config::set_system_audio_enable(int enable) {
  // No save when unchanged; unlike the two switches below, any integer is stored as given.
  if (enable == system_audio_enable_) return;
  system_audio_enable_ = enable;
  save_system_config_file();
}

void krel_client_system_config::set_auto_reconnect(int enable) {
  // Any nonzero value becomes 1 before the comparison, so setting 5 when 1 is stored causes no
  // save.
  enable = enable ? 1 : 0;
  if (enable == auto_reconnect_) return;
  auto_reconnect_ = enable;
  save_system_config_file();
}

void krel_client_system_config::set_session_log(int enable) {
  enable = enable ? 1 : 0;
  if (enable == session_log_) return;
  session_log_ = enable;
  save_system_config_file();
}

// Rebuilds the object from the same launch options while keeping the directory. Part settings are
// registered again with their defaults, so any values read or set for them are dropped.
void krel_client_system_config::reset_for_test() {
  std::string directory = std::move(directory_);
  std::vector<part_value> parts = std::move(part_settings_);
  *this = krel_client_system_config(launch_);
  directory_ = std::move(directory);
  for (auto& part : parts) register_part_setting(std::move(part.setting));
}

bool krel_client_system_config::register_part_setting(part_system_setting setting) {
  // An empty or already registered element is refused, and the first registration's defaults stay.
  if (setting.element.empty() || find_part_setting(setting.element)) return false;
  part_value value;
  // Current values start at the defaults, which write_part_settings compares against to decide
  // what to write.
  value.number = setting.default_value;
  value.text = setting.default_text;
  value.setting = std::move(setting);
  part_settings_.push_back(std::move(value));
  return true;
}

krel_client_system_config::part_value* krel_client_system_config::find_part_setting(std::string_view element) {
  for (auto& part : part_settings_)
    if (part.setting.element == element) return &part;
  return nullptr;
}

const krel_client_system_config::part_value* krel_client_system_config::find_part_setting(
    std::string_view element) const {
  for (const auto& part : part_settings_)
    if (part.setting.element == element) return &part;
  return nullptr;
}

namespace {
int in_range(const part_system_setting& setting, int value) {
  // A setting with range 0..1 is a switch, so any nonzero value becomes 1; other settings are
  // clamped, so 7 in 0..5 becomes 5. std::clamp needs low not above high.
  if (setting.low == 0 && setting.high == 1) return value ? 1 : 0;
  return std::clamp(value, setting.low, setting.high);
}
}  // namespace

bool krel_client_system_config::load_part_setting(krel_xml_reader& reader, const char* name) {
  part_value* part = find_part_setting(name);
  if (!part) return false;
  if (part->setting.is_text) {
    char text[1001];
    // An empty text in the file is ignored, so the part keeps its current text.
    if (reader.read_data(text, sizeof text) && *text) part->text = text;
  } else {
    int value = 0;
    if (reader.read_data(&value)) part->number = in_range(part->setting, value);
  }
  return true;
}

// Like the connection settings, only a choice that differs from the built-in value is written.
void krel_client_system_config::write_part_settings(krel_xml_writer& writer) const {
  for (const auto& part : part_settings_) {
    const char* element = part.setting.element.c_str();
    if (part.setting.is_text) {
      if (part.text != part.setting.default_text) writer.write_leaf(element, part.text.c_str());
    } else if (part.number != part.setting.default_value) {
      writer.write_leaf(element, part.number);
    }
  }
}

int krel_client_system_config::part_number(std::string_view element) const {
  const part_value* part = find_part_setting(element);
  // An unregistered element reads as 0, the same as a stored 0.
  return part ? part->number : 0;
}

const std::string& krel_client_system_config::part_text(std::string_view element) const {
  // A function-local static gives unknown elements an empty string whose reference stays valid
  // after the call.
  static const std::string none;
  const part_value* part = find_part_setting(element);
  return part ? part->text : none;
}

void krel_client_system_config::set_part_number(std::string_view element, int value) {
  part_value* part = find_part_setting(element);
  if (!part || part->setting.is_text) return;
  // The value is brought into range before the comparison, so setting 9 on a switch already at 1
  // saves nothing.
  value = in_range(part->setting, value);
  if (value == part->number) return;
  part->number = value;
  save_system_config_file();
}

void krel_client_system_config::set_part_text(std::string_view element, const std::string& text) {
  part_value* part = find_part_setting(element);
  // An empty text is refused, just as the loader never stores one.
  if (!part || !part->setting.is_text || text.empty() || text == part->text) return;
  part->text = text;
  save_system_config_file();
}

const char* krel_client_system_config::effective_game_host() const {
  // Each effective_ getter prefers a value given on the command line for this run; without launch
  // options, or when that option was absent, it returns the stored value.
  if (launch_ && launch_->host) return launch_->host->c_str();
  return game_host_.c_str();
}

int krel_client_system_config::effective_rpc_port() const {
  // value_or falls back to the stored port when the option was not given; without --rpc-port the
  // result is rpc_port_.
  return launch_ ? launch_->rpc_port.value_or(rpc_port_) : rpc_port_;
}

int krel_client_system_config::effective_text_port() const {
  return launch_ ? launch_->text_port.value_or(text_port_) : text_port_;
}

const char* krel_client_system_config::effective_ca_file() const {
  if (launch_ && launch_->ca_file) return launch_->ca_file->c_str();
  return ca_file_.c_str();
}

const char* krel_client_system_config::effective_root_key_file() const {
  if (launch_ && launch_->root_key_file) return launch_->root_key_file->c_str();
  return root_key_file_.c_str();
}

const char* krel_client_system_config::effective_client_key_file() const {
  if (launch_ && launch_->client_key_file) return launch_->client_key_file->c_str();
  return client_key_file_.c_str();
}

const char* krel_client_system_config::effective_client_key_passphrase_file() const {
  if (launch_ && launch_->client_key_passphrase_file) return launch_->client_key_passphrase_file->c_str();
  return client_key_passphrase_file_.c_str();
}

const char* krel_client_system_config::effective_web_host() const {
  if (launch_ && launch_->web_host) return launch_->web_host->c_str();
  return web_host_.c_str();
}

int krel_client_system_config::effective_web_port() const {
  return launch_ ? launch_->web_port.value_or(web_port_) : web_port_;
}
