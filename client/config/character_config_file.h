// Storing a character configuration: "char_configs/" + name + ".cfg" in the configuration
// directory, one "single_config" element in the XML subset of core/xml_*.
#pragma once

#include "client/config/character_config.h"

class krel_xml_reader;
class krel_string_buffer;

inline constexpr int max_character_name_bytes = 255;

// A character name (it comes from the server) may name a file only if it stays inside
// char_configs/: not empty, at most 255 bytes, printable ASCII, no "/" or "\", no "..", not
// starting with ".".
bool character_name_is_safe_for_file(const char* name);
// directory + "/char_configs/" + name + ".cfg"; false (and nothing built) for an unsafe name or
// without a configuration directory (null). directory is the configuration directory throughout.
bool character_config_path(const char* directory, const char* name, krel_string_buffer& path);

// Looks for the "single_config" of that name in its file. 1 on success; on failure the
// configuration may hold what the last "single_config" read put there.
int load_config_file(const char* directory, const char* name, character_config& config);
// Reads the children of a "single_config" element just opened, then runs the sanity check.
void load_config_xml(krel_xml_reader& reader, character_config& config);
// 1 when the file was replaced in full; a failed save leaves the old file as it was.
int save_config_xml(const char* directory, const character_config& config);
