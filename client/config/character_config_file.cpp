/*
 * Reads and writes a character's configuration file. load_config_file builds the path from a
 * checked name and checks the XML header line. It then scans the top-level elements for
 * "single_config" blocks and hands each one to load_config_xml until one names the wanted
 * character. load_config_xml sends each child element to the text fields, the fixed key table, the
 * popup list, the script items, the registered keys or the older element names, then runs the
 * sanity check. Saving writes the fonts, the integer keys in file order, the popups and the
 * scripts through an atomic writer.
 */
#include "client/config/character_config_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "client/config/config_directory.h"
#include "client/config/config_key_registry.h"
#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

constexpr int top_level_tag_capacity = 10001;
constexpr int tag_capacity = 1001;
constexpr int text_capacity = 1001;

bool equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void read_popup_entry(krel_xml_reader& reader, popup_geometry& entry) {
  char tag[tag_capacity];
  while (reader.read_tag(tag, sizeof tag)) {
    if (equal(tag, "name")) {
      // Sized to max_name_chars plus the terminating byte, the same limit that
      // record_popup_geometry and find_popup_geometry apply to names.
      char text[popup_geometry::max_name_chars + 1];
      if (reader.read_data(text, sizeof text)) entry.name = text;
    } else if (equal(tag, "x")) {
      reader.read_data(&entry.x);
    } else if (equal(tag, "y")) {
      reader.read_data(&entry.y);
    } else if (equal(tag, "width")) {
      reader.read_data(&entry.width);
    } else if (equal(tag, "height")) {
      reader.read_data(&entry.height);
    } else {
      // Unknown children are skipped, so fields the reader does not know do not stop the entry
      // from loading.
      reader.skip_data();
    }
  }
}

void read_popup_list(krel_xml_reader& reader, character_config& config) {
  char tag[tag_capacity];
  while (reader.read_tag(tag, sizeof tag)) {
    if (!equal(tag, "single_popup_window")) {
      reader.skip_data();
      continue;
    }
    popup_geometry entry;
    read_popup_entry(reader, entry);
    // Each entry goes to the head as it is read, so the list ends up in reverse file order; e.g. a
    // file holding A, B, C gives C, B, A.
    config.popup_geometries.push_front(std::move(entry));
  }
}

// Element names of older versions, mapped onto today's fields.
bool read_older_element(krel_xml_reader& reader, const char* tag, character_config& config) {
  int value = 0;
  if (equal(tag, "button_font_size")) {
    // The older element is stored two lower than today's; e.g. an old value of 8 becomes a
    // button_font_lsize of 10.
    if (reader.read_data(&value)) config.button_font_lsize = value + 2;
    return true;
  }
  if (equal(tag, "use_new_layout")) {
    // Only the low bit is kept, giving layout 0 or 1; e.g. 3 becomes 1.
    if (reader.read_data(&value)) config.current_layout = value & 1;
    return true;
  }
  static const char* const colour_modes[] = {"bright_color_display", "zmud_color_display", "gmud_color_display"};
  for (int mode = 0; mode < 3; ++mode) {
    if (!equal(tag, colour_modes[mode])) continue;
    // A nonzero value for the name at index mode selects colour setting mode + 1; e.g.
    // zmud_color_display 1 sets 2. A zero or unreadable value leaves the setting as it was, but
    // the element still counts as handled.
    if (reader.read_data(&value) && value != 0) config.font_colors_setting = mode + 1;
    return true;
  }
  return false;
}

}  // namespace

bool character_name_is_safe_for_file(const char* name) {
  // Null, empty and dot-led names are refused first, so hidden names, "." and ".." can never reach
  // the path.
  if (!name || !*name || *name == '.') return false;
  // strnlen reads at most 256 bytes, so an overlong name is refused without scanning all of it.
  size_t length = strnlen(name, max_character_name_bytes + 1);
  if (length > static_cast<size_t>(max_character_name_bytes)) return false;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Control bytes, bytes above 126 and both path separators are refused, so the name stays a
    // single component below char_configs.
    if (c < 32 || c > 126 || c == '/' || c == '\\') return false;
  }
  return std::strstr(name, "..") == nullptr;
}

bool character_config_path(const char* directory, const char* name, krel_string_buffer& path) {
  if (!directory || !character_name_is_safe_for_file(name)) return false;
  path.append(directory).append("/char_configs/").append(name).append(".cfg");
  return true;
}

int load_config_file(const char* directory, const char* name, character_config& config) {
  if (debug_level > 1) log_printf("load_config_file() - trying load of config '%s'.\n", name ? name : "(null)");
  krel_string_buffer path;
  if (!character_config_path(directory, name, path)) {
    if (debug_level > 0) log_printf("Error in load_config_file(), refusing config name unfit for a file name.\n");
    return 0;
  }
  FILE* file = krel_fopen(path.text(), "rb");
  if (!file) {
    if (debug_level > 1) log_printf("load_config_file() - no config file for '%s'.\n", path.text());
    return 0;
  }
  char line[1001];
  // The first line must be the XML header. Only after this check does the XML reader take over the
  // file.
  fget_line(file, line, sizeof line);
  if (!krel_xml_reader::check_xml_header_string(line)) {
    if (debug_level > 0) log_printf("Error in load_config_file(), bad XML header in '%s'.\n", path.text());
    krel_fclose(file);
    return 0;
  }
  krel_xml_file_reader reader(file);
  char tag[top_level_tag_capacity];
  int found = 0;
  // The loop stops at the first block whose name matches. Earlier blocks with other names were
  // still loaded into config, which is how a failed load can leave their values behind.
  while (!found && reader.read_tag(tag, sizeof tag)) {
    if (!equal(tag, "single_config")) {
      reader.skip_data();
      continue;
    }
    load_config_xml(reader, config);
    if (config.name.empty()) {
      if (debug_level > 0) log_printf("Error in load_config_file(), missing name for loaded config.  Ignoring.\n");
    } else if (config.name == name) {
      found = 1;
    } else if (debug_level > 0) {
      log_printf("Error in load_config_file(), got bad name '%s' for loaded config '%s'.\n",
                 config.name.c_str(), name);
    }
  }
  krel_fclose(file);
  if (found && debug_level > 2) {
    log_printf("load_config_file() - Font size %d, '%s'.\n", config.font_size, config.font.c_str());
    log_printf("load_config_file() - Button font size %d, '%s'.\n", config.button_font_lsize,
               config.button_font.c_str());
  }
  return found;
}

void load_config_xml(krel_xml_reader& reader, character_config& config) {
  char tag[tag_capacity];
  while (reader.read_tag(tag, sizeof tag)) {
    // The three text elements share one read through a pointer to their string field.
    std::string* text_field = equal(tag, "name")          ? &config.name
                              : equal(tag, "font")        ? &config.font
                              : equal(tag, "button_font") ? &config.button_font
                                                          : nullptr;
    if (text_field) {
      char text[text_capacity];
      if (reader.read_data(text, sizeof text)) *text_field = text;
    } else if (const auto* info = config_key_by_element(tag)) {
      // A table key is read straight into its field through the member pointer. Range checks wait
      // for the sanity check at the end.
      reader.read_data(&(config.*info->field));
    } else if (equal(tag, "popup_window_list")) {
      read_popup_list(reader, config);
    } else if (read_script_items_element(reader, tag, config.scripts)) {
    } else if (const auto* registered = config.extra_keys ? config.extra_keys->find(tag) : nullptr) {
      int value = 0;
      // Registered values are stored as read; the sanity check at the end passes them through
      // their key's sane rule.
      if (reader.read_data(&value)) config.extra[registered->element] = value;
    } else if (!read_older_element(reader, tag, config)) {
      reader.skip_data();
    }
  }
  if (debug_level > 2) log_printf("character_config::load_config_xml got %s\n", config.name.c_str());
  // The check runs after all children are read, so no out-of-range value from the file survives a
  // load.
  config.sanity_check_system_config();
}

namespace {

struct integer_element {
  const char* element;
  int value;
};

// The table's keys and the registered ones, each at its file position; registered keys without
// one come last, in the order they were registered. The font sizes are written with the fonts.
std::vector<integer_element> integer_elements_in_file_order(const character_config& config) {
  struct placed {
    int position;
    integer_element element;
  };
  std::vector<placed> all;
  for (int i = 0; i < character_config_key_count; ++i) {
    auto key = static_cast<character_config_key>(i);
    if (key == character_config_key::font_size || key == character_config_key::button_font_lsize) continue;
    const auto& info = config_key_info(key);
    all.push_back({info.file_position, {info.element, config.get(key)}});
  }
  if (config.extra_keys) {
    for (const auto& key : config.extra_keys->keys()) {
      // A registered key without a file position gets INT_MAX, so it sorts after every placed key.
      all.push_back({key.file_position.value_or(INT_MAX), {key.element.c_str(), config.get_extra(key.element)}});
    }
  }
  // stable_sort keeps the order of entries with equal positions, so unplaced keys stay in
  // registration order. For example, a key registered at position 8 lands between cmd_pushthrough
  // at 7 and button_tooltips at 11.
  std::stable_sort(all.begin(), all.end(), [](const placed& a, const placed& b) { return a.position < b.position; });
  std::vector<integer_element> ordered;
  ordered.reserve(all.size());
  for (const auto& p : all) ordered.push_back(p.element);
  return ordered;
}

void write_config(krel_xml_writer& writer, const character_config& config) {
  writer.write_header();
  writer.write_tag("single_config", true);
  writer.write_leaf("name", config.name.c_str());
  writer.write_leaf("font", config.font.c_str());
  writer.write_leaf("font_size", config.font_size);
  writer.write_leaf("button_font", config.button_font.c_str());
  writer.write_leaf("button_font_lsize", config.button_font_lsize);
  // The fonts and their sizes were written just above, which is why the ordering skips the two
  // size keys.
  for (const auto& [element, value] : integer_elements_in_file_order(config)) writer.write_leaf(element, value);
  writer.write_tag("popup_window_list", true);
  // Popups are written in list order, head first, so loading reverses them again.
  for (const auto& entry : config.popup_geometries) {
    writer.write_tag("single_popup_window", true);
    writer.write_leaf("name", entry.name.c_str());
    writer.write_leaf("x", entry.x);
    writer.write_leaf("y", entry.y);
    writer.write_leaf("width", entry.width);
    writer.write_leaf("height", entry.height);
    writer.end_tag("single_popup_window", true);
  }
  writer.end_tag("popup_window_list", true);
  write_script_items(writer, config.scripts);
  writer.end_tag("single_config", true);
}

}  // namespace

int save_config_xml(const char* directory, const character_config& config) {
  if (debug_level > 2) log_printf("character_config::save_config_xml %s\n", config.name.c_str());
  krel_string_buffer path;
  if (!character_config_path(directory, config.name.c_str(), path)) {
    if (debug_level > 0) log_printf("Error in character_config::save_config_xml(), refusing config name unfit for a file name.\n");
    return 0;
  }
  krel_string_buffer folder(directory);
  folder.append("/char_configs");
  if (!krel_client_check_config_directory(folder.text())) {
    if (debug_level > 1) log_printf("Unable to create directory for config file '%s'.\n", path.text());
    return 0;
  }
  krel_atomic_file_writer output(path.text());
  FILE* file = output.open();
  if (!file) {
    if (debug_level > 0) log_printf("Unable to save config file '%s'.\n", path.text());
    return 0;
  }
  krel_xml_file_writer writer(file);
  write_config(writer, config);
  // Both conditions must hold; && means commit is never tried once the writer has failed.
  int ok = !writer.failed() && output.commit();
  // A null argument makes fflush flush every open output stream.
  std::fflush(nullptr);
  if (!ok && debug_level > 0) log_printf("Unable to save config file '%s'.\n", path.text());
  return ok;
}
