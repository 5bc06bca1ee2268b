/*
 * Reads and writes the alias, trigger and timer lists of a character file. The loader passes each
 * element tag here; read_script_items_element claims the three list tags, and read_list rebuilds
 * the matching vector from its entries. Each entry is read by a per-kind function that fills the
 * child tags it knows and skips the rest. Writing is the reverse: child tags go out in a fixed
 * order, and an empty list is left out. Caps on text length, list size and commands per item bound
 * what a hand-edited file can load.
 */
#include "client/config/script_items.h"

#include <cstring>

#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

// One more than the longest text the dialog accepts, for the terminating zero.
constexpr int text_capacity = 1001;
constexpr int tag_capacity = 1001;
// A hand-edited file cannot make the lists grow without end.
constexpr size_t max_items = 1000;
// Commands beyond the hundredth in one item are read and dropped.
constexpr size_t max_commands = 100;

bool equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// When the read fails, the target string is left untouched, so the item keeps its default or
// earlier value.
bool read_text(krel_xml_reader& reader, std::string& out) {
  char text[text_capacity];
  if (!reader.read_data(text, sizeof text)) return false;
  out = text;
  return true;
}

// Any nonzero integer reads as true, so 2 and -1 both set the flag.
bool read_flag(krel_xml_reader& reader, bool& out) {
  int value = 0;
  if (!reader.read_data(&value)) return false;
  out = value != 0;
  return true;
}

void read_command(krel_xml_reader& reader, std::vector<std::string>& commands) {
  std::string command;
  if (read_text(reader, command) && commands.size() < max_commands) commands.push_back(std::move(command));
}

// Repeated pattern tags overwrite each other, so the last one wins, while command tags accumulate
// in file order. The trigger and timer readers follow the same rule.
void read_alias(krel_xml_reader& reader, script_alias_item& item) {
  char tag[tag_capacity];
  while (reader.read_tag(tag, sizeof tag)) {
    if (equal(tag, "pattern")) read_text(reader, item.pattern);
    else if (equal(tag, "command")) read_command(reader, item.commands);
    else reader.skip_data();
  }
}

void read_trigger(krel_xml_reader& reader, script_trigger_item& item) {
  char tag[tag_capacity];
  while (reader.read_tag(tag, sizeof tag)) {
    if (equal(tag, "pattern")) read_text(reader, item.pattern);
    else if (equal(tag, "plain")) read_flag(reader, item.plain);
    else if (equal(tag, "command")) read_command(reader, item.commands);
    else if (equal(tag, "gag")) read_flag(reader, item.gag);
    else if (equal(tag, "colour")) read_text(reader, item.colour);
    else if (equal(tag, "sound")) read_text(reader, item.sound);
    else reader.skip_data();
  }
}

void read_timer(krel_xml_reader& reader, script_timer_item& item) {
  char tag[tag_capacity];
  while (reader.read_tag(tag, sizeof tag)) {
    if (equal(tag, "milliseconds")) reader.read_data(&item.milliseconds);
    else if (equal(tag, "command")) read_command(reader, item.commands);
    else if (equal(tag, "repeating")) read_flag(reader, item.repeating);
    else reader.skip_data();
  }
}

// The entries of one list element; anything else inside it is skipped.
template <typename Item, typename Read>
void read_list(krel_xml_reader& reader, const char* entry_tag, std::vector<Item>& out, Read read_entry) {
  // The list is cleared first, so a second element of the same kind replaces the first instead of
  // adding to it.
  out.clear();
  char tag[tag_capacity];
  while (reader.read_tag(tag, sizeof tag)) {
    if (!equal(tag, entry_tag)) {
      reader.skip_data();
      continue;
    }
    // Each entry starts from the defaults of Item, so a timer without a milliseconds tag gets 1000
    // and repeats.
    Item item;
    read_entry(reader, item);
    // Entries past the thousandth are still read whole, keeping the reader in step, but are not
    // stored.
    if (out.size() < max_items) out.push_back(std::move(item));
  }
}

void write_commands(krel_xml_writer& writer, const std::vector<std::string>& commands) {
  for (const auto& command : commands) writer.write_leaf("command", command.c_str());
}

}  // namespace

// On false, nothing of the element has been read, so the caller must skip or handle it itself.
bool read_script_items_element(krel_xml_reader& reader, const char* tag, script_items& items) {
  if (equal(tag, "script_alias_list")) {
    read_list(reader, "script_alias", items.aliases, read_alias);
  } else if (equal(tag, "script_trigger_list")) {
    read_list(reader, "script_trigger", items.triggers, read_trigger);
  } else if (equal(tag, "script_timer_list")) {
    read_list(reader, "script_timer", items.timers, read_timer);
  } else {
    return false;
  }
  return true;
}

void write_script_items(krel_xml_writer& writer, const script_items& items) {
  if (!items.aliases.empty()) {
    writer.write_tag("script_alias_list", true);
    for (const auto& alias : items.aliases) {
      writer.write_tag("script_alias", true);
      writer.write_leaf("pattern", alias.pattern.c_str());
      write_commands(writer, alias.commands);
      writer.end_tag("script_alias", true);
    }
    writer.end_tag("script_alias_list", true);
  }
  if (!items.triggers.empty()) {
    writer.write_tag("script_trigger_list", true);
    // Each trigger writes all six child tags, including an empty colour and sound. Flags are
    // written as 1 or 0, which read_flag turns back into the same booleans.
    for (const auto& trigger : items.triggers) {
      writer.write_tag("script_trigger", true);
      writer.write_leaf("pattern", trigger.pattern.c_str());
      writer.write_leaf("plain", trigger.plain ? 1 : 0);
      write_commands(writer, trigger.commands);
      writer.write_leaf("gag", trigger.gag ? 1 : 0);
      writer.write_leaf("colour", trigger.colour.c_str());
      writer.write_leaf("sound", trigger.sound.c_str());
      writer.end_tag("script_trigger", true);
    }
    writer.end_tag("script_trigger_list", true);
  }
  if (!items.timers.empty()) {
    writer.write_tag("script_timer_list", true);
    for (const auto& timer : items.timers) {
      writer.write_tag("script_timer", true);
      // The timer interval is written as stored; the reader accepts any integer back.
      writer.write_leaf("milliseconds", timer.milliseconds);
      write_commands(writer, timer.commands);
      writer.write_leaf("repeating", timer.repeating ? 1 : 0);
      writer.end_tag("script_timer", true);
    }
    writer.end_tag("script_timer_list", true);
  }
}
