/*
 * Adds gspell inline checking to the command line's GTK text view. create adds the switch to the
 * character configuration and the item to Preferences. start finds the command line, picks a
 * dictionary from the saved language or the default, and attaches the checker. apply keeps the
 * menu check and the underlining in step with the switch and with hidden input. A language chosen
 * from the context menu is saved back, and at high debug levels the rejected words are logged.
 */
#include "client/widgets/spell_check/spell_check_part.h"

#include <gspell/gspell.h>
#include <gtk/gtk.h>
#include <wx/frame.h>

#include <optional>
#include <string>

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/input/command_line_input.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/spell_check/spell_check_words.h"
#include "client/widgets/spell_check/spell_check_settings.h"
#include "core/log.h"

namespace {

constexpr const char* switch_element = "spell_check";

// Searches the window tree depth first and returns the first command line it finds, or null when
// there is none.
krel_command_line_input* find_command_line(wxWindow& window) {
  if (auto* input = dynamic_cast<krel_command_line_input*>(&window)) return input;
  for (wxWindow* child : window.GetChildren()) {
    if (krel_command_line_input* input = find_command_line(*child)) return input;
  }
  return nullptr;
}

class spell_check_part : public main_window_part {
 public:
  void register_system_settings(krel_client_system_config& system) override { register_spell_check_settings(system); }

  void create(main_window_services& services) override {
    services_ = &services;
    config_ = &services.config();
    config_->register_key({switch_element, 0, 0, 1});
    menu_item_.emplace(services.frame(), "Preferences", "Check Spelling in the Comm&and Line", [this] { on_menu(); });
  }

  void attach(event_hub& events) override {
    subscriptions.push_back(events.subscribe<input_hidden_event>([this](const input_hidden_event& e) {
      // Hidden input turns underlining off without changing the saved switch.
      hidden_ = e.hidden != 0;
      apply();
    }));
  }

  // Every part is created by now, the command line with its text view among them.
  void start() override {
    input_ = find_command_line(services_->frame());
    GtkWidget* widget = input_ ? input_->GetConnectWidget() : nullptr;
    // Without a GTK text view there is nothing to attach to; the part stays inert, and apply only
    // marks the menu.
    if (!widget || !GTK_IS_TEXT_VIEW(widget)) {
      if (debug_level > 0) log_printf("spell_check_part - the command line has no text view to check.\n");
      return;
    }
    view_ = GTK_TEXT_VIEW(widget);
    const std::string& code = services_->system_config().part_text(spell_check_language_setting);
    // A code that does not look like a language code is never looked up, and a failed lookup also
    // falls back to the default dictionary.
    const GspellLanguage* language =
        plausible_language_code(code) ? gspell_language_lookup(code.c_str()) : nullptr;
    if (!language) {
      if (debug_level > 0) log_printf("spell_check_part - no dictionary for '%s', using the default.\n", code.c_str());
      language = gspell_language_get_default();
    }
    checker_ = gspell_checker_new(language);
    // This handler is disconnected by its data in release, before the checker is unreferenced.
    g_signal_connect(checker_, "notify::language", G_CALLBACK(&spell_check_part::language_chosen), this);
    gspell_text_buffer_set_spell_checker(gspell_text_buffer_get_from_gtk_text_buffer(gtk_text_view_get_buffer(view_)),
                                         checker_);
    gspell_text_view_set_enable_language_menu(gspell_text_view_get_from_gtk_text_view(view_), TRUE);
    input_->Bind(wxEVT_TEXT, &spell_check_part::on_text, this);
    apply();
  }

  void apply_all_settings(const character_config& config) override {
    // A character's configuration sets the switch directly, and apply then marks the menu to
    // match.
    on_ = config.get_extra(switch_element) != 0;
    apply();
  }

  void release() override {
    if (input_) input_->Unbind(wxEVT_TEXT, &spell_check_part::on_text, this);
    input_ = nullptr;
    view_ = nullptr;
    if (checker_) {
      // Disconnecting first keeps language_chosen from running with a pointer to a released part.
      g_signal_handlers_disconnect_by_data(checker_, this);
      g_object_unref(checker_);
    }
    checker_ = nullptr;
    menu_item_.reset();
  }

 private:
  void on_menu() {
    on_ = !on_;
    config_->set_extra(switch_element, on_ ? 1 : 0);
    apply();
  }

  // Underlines only while on and not hidden: underlined words would show a password's shape.
  void apply() {
    if (menu_item_) menu_item_->check(on_);
    if (!view_) return;
    gspell_text_view_set_inline_spell_checking(gspell_text_view_get_from_gtk_text_view(view_), checking());
    if (debug_level > 1) log_printf("spell_check_part - spell checking %s.\n", checking() ? "on" : "off");
    // Clearing the last report makes the next text change log its misspelled words afresh.
    reported_.clear();
  }
  bool checking() const { return on_ && !hidden_; }

  // A language chosen from the context menu stays the dictionary of later runs.
  static void language_chosen(GspellChecker* checker, GParamSpec*, gpointer self) {
    const GspellLanguage* language = gspell_checker_get_language(checker);
    if (!language) return;
    const char* code = gspell_language_get_code(language);
    if (debug_level > 1) log_printf("spell_check_part - language %s.\n", code);
    // Saved under the same setting start reads, so the next run looks this language up first.
    static_cast<spell_check_part*>(self)->services_->system_config().set_part_text(spell_check_language_setting, code);
  }

  // For the debug log: which words the checker rejects, each time that list changes.
  void on_text(wxCommandEvent& event) {
    // Skip lets the command line handle the text event as usual.
    event.Skip();
    // Only at debug level 3 or above, while checking is on and a checker exists, is each edit
    // checked word by word for the log.
    if (debug_level < 3 || !checking() || !checker_) return;
    std::string line = input_->GetValue().ToStdString(wxConvUTF8);
    std::string report;
    for (const auto& word : misspelled_words(line, [this](std::string_view w) {
           return gspell_checker_check_word(checker_, w.data(), static_cast<gssize>(w.size()), nullptr) != FALSE;
         })) {
      report += (report.empty() ? "" : " ") + word;
    }
    // An unchanged list is not logged again: typing a space after "teh" leaves the list "teh" and
    // logs nothing.
    if (report == reported_) return;
    reported_ = report;
    if (!report.empty()) log_printf("spell_check_part - misspelled: %s\n", report.c_str());
  }

  main_window_services* services_ = nullptr;
  TConfig* config_ = nullptr;
  krel_command_line_input* input_ = nullptr;
  GtkTextView* view_ = nullptr;
  GspellChecker* checker_ = nullptr;
  bool on_ = false;
  bool hidden_ = false;
  std::string reported_;
  std::optional<part_menu_item> menu_item_;  // at the end of Preferences
};

}  // namespace

std::unique_ptr<main_window_part> make_spell_check_part() { return std::make_unique<spell_check_part>(); }
