// The aliases, triggers and timers a player made in the "Aliases and Triggers..." dialog, kept
// in the character configuration beside the display settings. Plain data: the scripts part hands
// them to the script engine, which registers them next to the script files' own.
#pragma once

#include <string>
#include <vector>

class krel_xml_reader;
class krel_xml_writer;

struct script_alias_item {
  std::string pattern;                // a regular expression searched in the typed line
  std::vector<std::string> commands;  // each one a command; $0..$9 are the match and its groups
  bool operator==(const script_alias_item&) const = default;
};

struct script_trigger_item {
  std::string pattern;
  bool plain = false;  // the pattern is a substring, not a regular expression
  std::vector<std::string> commands;
  bool gag = false;
  std::string colour;  // a colour name or "#rrggbb"; empty: the line keeps its colours
  std::string sound;   // empty: no sound
  bool operator==(const script_trigger_item&) const = default;
};

struct script_timer_item {
  int milliseconds = 1000;
  std::vector<std::string> commands;
  bool repeating = true;
  bool operator==(const script_timer_item&) const = default;
};

struct script_items {
  std::vector<script_alias_item> aliases;
  std::vector<script_trigger_item> triggers;
  std::vector<script_timer_item> timers;
  bool operator==(const script_items&) const = default;
};

// The configuration file holds each list as one element; the loader hands over an element it
// does not know itself. True when tag was one of the lists (read whole, closing tag included).
bool read_script_items_element(krel_xml_reader& reader, const char* tag, script_items& items);
// The three lists, each only when it has entries, so a configuration without them is written as
// before.
void write_script_items(krel_xml_writer& writer, const script_items& items);
