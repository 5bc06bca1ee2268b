// Sound names come from the game server and become paths inside the soundpack folder, so a name
// is checked before any file is opened: it must stay inside the soundpack (and its custom) folder.
#pragma once

// Null when the name may be used; otherwise the reason it is refused, for the log.
const char* krel_sound_name_refusal(const char* name);

// Copies text for a log line with every control byte shown as '?', so a hostile name cannot
// forge or break log lines. Writes at most size - 1 characters and the terminator.
void krel_sound_name_for_log(const char* text, char* out, int size);
