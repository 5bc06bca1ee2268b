// Which names from the server's list may become files: the list comes from the network, and each
// name is joined to the soundpack folder's path.
#pragma once

#include <string>

// Null when the name may be written under the soundpack folder; otherwise why it may not (for the
// log). Refused: empty names, absolute paths, "..", backslashes, NUL and other control bytes, and
// the updater's own files ("download.lck", "update_manifest.lst", "update_exclude.lst", "tmp/").
const char* soundpack_name_refusal(const std::string& name);

// The name with control bytes and bytes above 126 written as \xNN, fit for one log line.
std::string printable_name(const std::string& name);

// Creates the folders that will hold folder + name, one component at a time, checking before each
// step that the folder reached so far, with every symbolic link resolved, is still folder_real (the
// resolved soundpack folder) or inside it. 1 when done, 0 when a folder could not be made, -1 when
// the way leads out of the soundpack folder (nothing is created out there).
int make_holding_folders(const std::string& folder_real, const std::string& folder, const std::string& name);
