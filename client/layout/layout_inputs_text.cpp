/*
 * Converts the layout pass's inputs to and from one line of space-separated name=value words. The
 * slot and order enums go through fixed name tables. The numeric request fields are listed once in
 * visit_request_numbers, and both describe_request and parse_request walk that list, so writing
 * and reading cover the same fields. Reading finds each window field by name anywhere in the text,
 * then reads every "request=" word in turn into a fresh request list.
 */
#include "client/layout/layout_inputs_text.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

constexpr std::array<std::pair<layout_slot, std::string_view>, 7> slot_names{{
    {layout_slot::right_column, "right_column"},
    {layout_slot::bottom_row, "bottom_row"},
    {layout_slot::below_command_line, "below_command_line"},
    {layout_slot::above_command_line, "above_command_line"},
    {layout_slot::top_of_output, "top_of_output"},
    {layout_slot::left_column, "left_column"},
    {layout_slot::output_corner, "output_corner"},
}};
constexpr std::array<std::pair<slot_order, std::string_view>, 3> order_names{{
    {slot_order::first, "first"},
    {slot_order::middle, "middle"},
    {slot_order::last, "last"},
}};

template <typename Table, typename Value>
std::string_view name_of(const Table& table, Value value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  // "?" is not in either table, so a request written with it fails to read back.
  return "?";
}
template <typename Table, typename Value>
bool value_of(const Table& table, std::string_view name, Value& value) {
  for (const auto& [v, n] : table) {
    if (n == name) {
      value = v;
      return true;
    }
  }
  return false;
}

// The numeric fields of a request, for both directions, so the two can never disagree.
template <typename Visit>
void visit_request_numbers(layout_request& q, Visit visit) {
  // Each third argument is the field's default: describe_request leaves out a field equal to it,
  // so shown is written only as shown=0.
  visit("width", q.width, 0);
  visit("height", q.height, 0);
  visit("fill", q.fill, false);
  visit("percent", q.percent, 0);
  visit("margin", q.margin, 0);
  visit("shown", q.shown, true);
  visit("above_bottom_row", q.above_bottom_row, false);
}

std::string describe_request(layout_request q) {
  std::string text = "request=";
  text += name_of(slot_names, q.slot);
  char separator = ':';
  auto field = [&](std::string_view name, std::string_view value) {
    text += separator;
    text += name;
    text += '=';
    text += value;
    separator = ',';
  };
  // Middle is the default order and is left out, as in "request=right_column:height=130".
  if (q.order != slot_order::middle) field("order", name_of(order_names, q.order));
  visit_request_numbers(q, [&](std::string_view name, auto& value, auto unset) {
    if (value != unset) field(name, std::to_string(static_cast<int>(value)));
  });
  return text;
}

bool read_int(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number, so "12px" or an empty value fails.
  return error == std::errc{} && end == text.data() + text.size();
}

// One "SLOT[:FIELD=VALUE,...]" without its "request=".
bool parse_request(std::string_view text, layout_request& q) {
  const size_t colon = text.find(':');
  // With no colon, substr(0, npos) is the whole text, so a bare slot name is a complete request.
  if (!value_of(slot_names, text.substr(0, colon), q.slot)) return false;
  if (colon == std::string_view::npos) return true;
  text.remove_prefix(colon + 1);
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const size_t equals = item.find('=');
    // An item without '=' fails; this includes the empty item left by a trailing or doubled comma.
    if (equals == std::string_view::npos) return false;
    const std::string_view name = item.substr(0, equals), value = item.substr(equals + 1);
    bool known = false, valid = true;
    if (name == "order") {
      known = true;
      valid = value_of(order_names, value, q.order);
    }
    // At most one field name matches, so this sets known and converts the number into that field's
    // own type, int or bool.
    visit_request_numbers(q, [&](std::string_view field, auto& target, auto) {
      if (field != name) return;
      known = true;
      int number = 0;
      valid = read_int(value, number);
      target = static_cast<std::remove_reference_t<decltype(target)>>(number);
    });
    // An unknown field name or an unreadable value rejects the whole request.
    if (!known || !valid) return false;
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Where "name=" starts a word of text: the start or after a blank, so "height=" is not found inside
// "input_height=" nor inside a request's fields.
const char* find_word(const char* text, const char* from, const char* name) {
  const char* at = std::strstr(from, name);
  while (at && at != text && at[-1] != ' ') at = std::strstr(at + 1, name);
  return at;
}

}  // namespace

std::string describe_layout_inputs(int width, int height, const layout_settings& settings, const layout_parts& parts) {
  std::string text = "width=" + std::to_string(width) + " height=" + std::to_string(height) +
                     " layout=" + std::to_string(static_cast<int>(settings.layout)) +
                     " input_height=" + std::to_string(settings.input_height) +
                     " output_scroll_bar=" + std::to_string(parts.output_scroll_bar);
  for (const layout_request& request : parts.requests) text += ' ' + describe_request(request);
  return text;
}

bool parse_layout_inputs(const char* text, int& width, int& height, layout_settings& settings, layout_parts& parts) {
  if (!text) return false;
  bool complete = true;
  auto read = [text, &complete](const char* name, int& value) {
    const char* at = find_word(text, text, name);
    if (!at) {
      complete = false;
      return;
    }
    const char* start = at + std::strlen(name);
    // The value runs to the next blank or line end, so the text that follows in a log line is not
    // read into it.
    if (!read_int(std::string_view(start, std::strcspn(start, " \t\r\n")), value)) complete = false;
  };
  int layout = -1;
  read("width=", width);
  read("height=", height);
  read("layout=", layout);
  read("input_height=", settings.input_height);
  read("output_scroll_bar=", parts.output_scroll_bar);
  // layout is checked against 0..2 before the cast, so an out-of-range number fails the parse
  // instead of becoming an enum value.
  if (!complete || layout < 0 || layout > 2) return false;
  settings.layout = static_cast<window_layout>(layout);

  parts.requests.clear();
  // Each search starts one past the previous hit, so the requests are read in the order they were
  // written.
  for (const char* at = find_word(text, text, "request="); at; at = find_word(text, at + 1, "request=")) {
    const char* start = at + std::strlen("request=");
    const size_t length = std::strcspn(start, " \t\r\n");
    layout_request request;
    // One unreadable request fails the whole parse, and the requests read before it stay in parts.
    if (!parse_request(std::string_view(start, length), request)) return false;
    parts.requests.push_back(request);
  }
  return true;
}
