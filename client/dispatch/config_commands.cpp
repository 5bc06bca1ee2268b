// The server's configuration commands ("config" events): a target word and an action word. The
// part that serves the target registered it on the event hub.
#include <string_view>

#include "client/dispatch/dispatch_router.h"
#include "core/log.h"
#include "core/text_utils.h"

void dispatch_router::config_cmd_process(const char* command) {
  if (!command || !*command) {
    if (debug_level > 1) log_printf("Warning in krel_mw::config_cmd_process() - got null string?\n");
    return;
  }
  const char* action = next_arg(command);
  if (!action) return;
  const char* word = command;
  while (is_word_separator(*word)) ++word;
  const char* end = word;
  while (*end && !is_word_separator(*end)) ++end;
  if (events_.run_command_word(std::string_view(word, static_cast<size_t>(end - word)), action)) return;
  if (debug_level > 1) log_printf("Warning in krel_mw::config_cmd_process() - got unknown command '%s'.\n", command);
}
