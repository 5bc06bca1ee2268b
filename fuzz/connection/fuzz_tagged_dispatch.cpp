// The dispatch over arbitrary tagged items, key/value events, configuration commands and game
// text, in any order. Records are separated by 0 bytes; a record's first byte picks the entry
// point and byte 1 separates its fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/config/tconfig.h"
#include "client/connection/telnet_protocol_parser.h"
#include "client/connection/dispatch_parser_bridge.h"
#include "client/dispatch/dispatch_router.h"
#include "client/display/null_output_display.h"
#include "client/shell/command_line_part.h"
#include "client/shell/main_output_part.h"
#include "client/widgets/automap/automap_part.h"
#include "client/widgets/direction_buttons/direction_buttons_part.h"
#include "client/widgets/fkey_buttons/fkey_buttons_part.h"
#include "client/widgets/hint_buttons/hint_buttons_part.h"
#include "client/widgets/popups/popups_part.h"
#include "client/widgets/status_display/status_display_part.h"
#include "core/log.h"

namespace {

// Aborts on a null pointer or negative length handed to it, counts the characters written, and
// sets the dirty flag on ANSI writes only; write_text counts but leaves the flag alone.
class counting_display : public null_output_display {
 public:
  void write_ansi_text(const char* bytes, int length) override {
    if (!bytes || length < 0) std::abort();
    written += static_cast<size_t>(length);
    dirty_ = true;
  }
  void write_text(const char* text) override {
    if (!text) std::abort();
    written += std::strlen(text);
  }
  // suspended goes up on each suspend and down on each resume, so it shows how unbalanced the
  // calls are.
  void suspend_updates() override { ++suspended; }
  void resume_updates() override { --suspended; }
  void parse_colorflash(const char* arguments) override {
    if (!arguments) std::abort();
  }
  bool is_dirty() override { return dirty_; }
  void clear_dirty() override { dirty_ = false; }

  size_t written = 0;
  int suspended = 0;

 private:
  bool dirty_ = false;
};

// The command line's history must always be named.
class quiet_command_line {
 public:
  // Subscribes to the history events the router publishes and aborts on any that come without a
  // name.
  void attach(event_hub& hub) {
    token = hub.subscribe<input_history_event>([](const input_history_event& e) {
      if (!e.name) std::abort();
    });
  }
  event_hub::subscription token;
};

class quiet_window : public dispatch_window {
 public:
  ::play_state play_state() override { return state; }
  // Only states whose play_state_number is 0 to 3 are accepted; any other aborts before the state
  // is stored.
  void set_play_state(::play_state value) override {
    if (play_state_number(value) < 0 || play_state_number(value) > 3) std::abort();
    state = value;
  }
  void set_title(const char* title) override {
    if (!title) std::abort();
  }
  // request_layout raises the flag that status_report_pending reports until
  // clear_status_report_pending lowers it, which send_status_report_if_due (selector 4) can
  // observe.
  void request_layout() override { pending = true; }
  bool status_report_pending() override { return pending; }
  void clear_status_report_pending() override { pending = false; }
  void process_command_line(const char* text, int) override {
    if (!text) std::abort();
  }
  void ring_bell() override {}
  // Stores the flag in the window's configuration under automap_display; the automap word's
  // callback calls it.
  void set_map_display(int on) { config.set("automap_display", on); }
  // One popup, "p".
  output_display* find_named_display(const char* name) override {
    // Only the name "p" resolves, to popup_display; every other name yields nullptr, so the
    // router's path for unknown displays is taken as well.
    return std::string(name) == "p" ? &popup_display : nullptr;
  }
  counting_display popup_display;
  TConfig config;

  ::play_state state = ::play_state::disconnected;
  bool pending = false;
};


// Splits at byte 1, always giving at least one field: "a\1\1b" gives "a", "", "b", and a trailing
// 1 adds an empty last field.
std::vector<std::string> fields_of(const std::string& record) {
  std::vector<std::string> fields(1);
  for (char c : record) {
    if (c == 1) fields.emplace_back();
    else fields.back().push_back(c);
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The log file is opened once per process, while level 3 is set on every run so the logging
  // paths run with their text sent to /dev/null.
  static const int quiet = open_logfile("/dev/null");
  (void)quiet;
  debug_level = 3;
  quiet_window window;
  counting_display main_output;
  quiet_command_line command_line;
  dispatch_router router(window, window.config);
  router.widgets.main_output = &main_output;
  // The history check is subscribed before any record is processed, so every history event of the
  // run reaches it.
  command_line.attach(router.events());
  // The configuration command words, registered as the parts register them, flashing nothing.
  event_hub& hub = router.events();
  // Holds every word subscription for the run; serve_status_display_words pushes its own entries
  // into it.
  std::vector<event_hub::subscription> words;
  words.push_back(serve_automap_word(hub, window.config, [&window](int on) { window.set_map_display(on); }, [] {}));
  words.push_back(serve_hint_buttons_word(hub, window.config, [] {}));
  words.push_back(serve_fkey_buttons_word(hub, window.config));
  serve_status_display_words(hub, window.config, words, [] {});
  words.push_back(serve_popup_buttons_word(hub, window.config, [] {}));
  words.push_back(serve_main_window_word(hub, [&main_output] { main_output.flash_border(); }));
  words.push_back(serve_input_window_word(hub, [] {}));
  words.push_back(serve_direction_buttons_word(hub, window.config));
  // Selector 3 reaches the router through the parser and this bridge; the other selectors call the
  // router directly.
  dispatch_parser_bridge bridge(router);
  telnet_protocol_parser parser(bridge);

  std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  // Records end at a NUL or at the end of the input; consecutive NULs give empty records, which
  // are skipped.
  while (start < input.size()) {
    size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    std::string record = input.substr(start, end - start);
    start = end + 1;
    if (record.empty()) continue;
    // The byte after the selector starts field 0, so f[0] always exists, even for a one-byte
    // record.
    std::vector<std::string> f = fields_of(record.substr(1));
    const char* first = f[0].c_str();
    const char* second = f.size() > 1 ? f[1].c_str() : nullptr;
    // The selector is taken modulo 5: 'A' (65) gives 0 and tagged data, 'B' (66) gives 1 and a
    // key/value pair.
    switch (static_cast<unsigned char>(record[0]) % 5) {
      // Without a second field the data is empty with length 0; otherwise the length is that
      // field's size.
      case 0: router.process_tagged_data(first, second ? second : "", second ? static_cast<int>(f[1].size()) : 0); break;
      // The value is nullptr with a single field, and the number is the third field's size minus
      // 3, so a third field of 0 to 2 bytes passes a negative number.
      case 1: router.process_rx_kv_pair(first, second, f.size() > 2 ? static_cast<int>(f[2].size()) - 3 : 0); break;
      case 2: router.config_cmd_process(first); break;
      // The record after the selector goes in raw, byte 1 included, with no field splitting.
      case 3: parser.process_tagged_rx_text(record.data() + 1, static_cast<int>(record.size() - 1)); break;
      default: router.send_status_report_if_due(); break;
    }
  }
  // Resets the output target before the window, displays and router go out of scope.
  router.reset_output_target();
  return 0;
}
