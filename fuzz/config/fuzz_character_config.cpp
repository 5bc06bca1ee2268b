// A character configuration file's body through load_config_xml: whatever the bytes, the load
// ends, and every value it leaves has passed the sanity check.
#include <cstdint>
#include <cstdlib>

#include "client/config/character_config.h"
#include "client/config/character_config_file.h"
#include "client/config/config_key_registry.h"
#include "core/log.h"
#include "core/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    debug_level = 0;
    return true;
  }();
  (void)quiet;
  // A key a part registered, so its element is read through the same load.
  static const config_key_registry registered = [] {
    config_key_registry keys;
    keys.add({"part_switch", 0, 0, 1});
    return keys;
  }();
  krel_xml_memory_reader reader(data, size);
  char tag[10001];
  while (!reader.at_end()) {
    if (!reader.read_tag(tag, sizeof tag)) continue;
    character_config config;
    config.load_defaults(nullptr, nullptr);
    config.extra_keys = &registered;
    load_config_xml(reader, config);
    if (config.get_extra("part_switch") & ~1) std::abort();
    for (const auto& [element, value] : config.extra) {
      if (!registered.find(element)) std::abort();
    }
    if (config.font_size < 2 || config.font_size > 150) std::abort();
    if (config.current_layout < 0 || config.current_layout > 2) std::abort();
    if (config.keypad_walking & ~1) std::abort();
    if (config.input_height < 24 || config.input_height > 800) std::abort();
    for (const auto& popup : config.popup_geometries) {
      if (popup.name.size() > 99) std::abort();
    }
    // The script lists stay within what a hand-edited file may grow them to.
    const script_items& items = config.scripts;
    if (items.aliases.size() > 1000 || items.triggers.size() > 1000 || items.timers.size() > 1000) std::abort();
    for (const auto& alias : items.aliases) {
      if (alias.commands.size() > 100 || alias.pattern.size() > 1000) std::abort();
    }
    for (const auto& trigger : items.triggers) {
      if (trigger.commands.size() > 100 || trigger.pattern.size() > 1000 || trigger.colour.size() > 1000) std::abort();
    }
    for (const auto& timer : items.timers) {
      if (timer.commands.size() > 100) std::abort();
    }
  }
  return 0;
}
