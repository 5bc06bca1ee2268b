#include "client/layout/layout_inputs_text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// One table for both directions, so the two can never disagree on a field.
template <typename Visit>
void visit_fields(int& width, int& height, int& layout, layout_settings& s, layout_parts& p, Visit visit) {
  visit("width", width);
  visit("height", height);
  visit("layout", layout);
  visit("automap_display", s.automap_display);
  visit("automap_docked", s.automap_docked);
  visit("direction_button_enable", s.direction_button_enable);
  visit("hint_button_enable", s.hint_button_enable);
  visit("group_status_display", s.group_status_display);
  visit("fkey_button_display", s.fkey_button_display);
  visit("popup_display", s.popup_display);
  visit("status_bar", s.status_bar);
  visit("hpbar_enable", s.hpbar_enable);
  visit("enemy_hpbar_enable", s.enemy_hpbar_enable);
  visit("exp_display", s.exp_display);
  visit("channel_window_enable", s.channel_window_enable);
  visit("channel_window_height", s.channel_window_height);
  visit("input_height", s.input_height);
  visit("playing", s.playing);
  visit("has_direction_panel", p.direction_panel);
  visit("has_hint_panel", p.hint_panel);
  visit("has_fkey_panel", p.fkey_panel);
  visit("has_popup_buttons", p.popup_buttons);
  visit("has_status_bar", p.status_bar);
  visit("has_status_display", p.status_display);
  visit("has_channel_window", p.channel_window);
  visit("has_group_display", p.group_display);
  visit("has_map_display", p.map_display);
  visit("map_width", p.map_width);
  visit("map_height", p.map_height);
  visit("group_height", p.group_height);
  visit("has_find_bar", p.find_bar);
  visit("map_border", p.map_border);
  visit("group_has_members", p.group_has_members);
  visit("main_output_scroll_bar", p.main_output_scroll_bar);
}

}  // namespace

std::string describe_layout_inputs(int width, int height, const layout_settings& settings, const layout_parts& parts) {
  layout_settings s = settings;
  layout_parts p = parts;
  int layout = static_cast<int>(s.layout);
  std::string text;
  auto write = [&text](const char* name, auto& value) {
    if (!text.empty()) text += ' ';
    text += name;
    text += '=';
    text += std::to_string(static_cast<int>(value));
  };
  visit_fields(width, height, layout, s, p, write);
  for (const auto& request : parts.requests) {
    text += " request=" + std::to_string(static_cast<int>(request.slot)) + ":" + std::to_string(request.height);
  }
  return text;
}

bool parse_layout_inputs(const char* text, int& width, int& height, layout_settings& settings, layout_parts& parts) {
  if (!text) return false;
  bool complete = true;
  int layout = 0;
  auto read = [text, &complete](const char* name, auto& value) {
    std::string key = std::string(" ") + name + "=";
    const char* at = std::strstr(text, key.c_str() + 1);
    // A name must start the text or follow a blank: "width=" is not found inside "map_width=".
    while (at && at != text && at[-1] != ' ') at = std::strstr(at + 1, key.c_str() + 1);
    if (!at) {
      complete = false;
      return;
    }
    using field = std::remove_reference_t<decltype(value)>;
    value = static_cast<field>(std::strtol(at + key.size() - 1, nullptr, 10));
  };
  visit_fields(width, height, layout, settings, parts, read);
  parts.requests.clear();
  for (const char* at = std::strstr(text, " request="); at; at = std::strstr(at + 1, " request=")) {
    char* end = nullptr;
    const long slot = std::strtol(at + 9, &end, 10);
    if (*end != ':' || slot != static_cast<long>(layout_slot::above_command_line)) return false;
    parts.requests.push_back({static_cast<layout_slot>(slot), static_cast<int>(std::strtol(end + 1, nullptr, 10))});
  }
  if (layout < 0 || layout > 2) return false;
  settings.layout = static_cast<window_layout>(layout);
  return complete;
}
