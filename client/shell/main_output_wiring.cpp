/*
 * Keeps the main scrollback window in a file-level pointer and attaches it to the shell hooks. The
 * chained build hook copies the display settings into the shared settings before it creates the
 * window. It then links the window to the output interpreter, the link handler and the command
 * buttons. The chained layout hook sizes the window to the whole client area before later hooks
 * take space from it. The held-prompt hook repaints after received text and flushes a prompt left
 * without a line end.
 */
#include "client/shell/main_output_wiring.h"

#include "client/config/tconfig.h"
#include "client/display/display_settings.h"
#include "client/display/palettes.h"
#include "client/display/textctrl_window.h"
#include "client/shell/main_window.h"
#include "client/shell/shell_hooks.h"
#include "client/widgets/button_themes.h"
#include "client/widgets/embedded_window.h"
#include "client/widgets/fonts.h"
#include "client/widgets/image_buttons.h"
#include "core/log.h"

namespace {

krel_main_ansi_display* main_display = nullptr;
// Counts consecutive ticks on which a partial line was waiting.
int held_text_ticks = 0;

// Refreshes the scrollback once after a batch of received text, and passes on a prompt line that
// arrived without a line end after three ticks.
void after_main_loop(krel_mw&) {
  if (!main_display) return;
  krel_ansi_interpreter& d = main_display->interpreter();
  // Clearing the flag first means one repaint per batch, however many lines the batch held.
  if (d.dirty) {
    d.dirty = false;
    main_display->refresh_display();
  }
  if (d.has_partial_line()) {
    // The third consecutive tick flushes: ticks 1 and 2 leave the counter at 1 and 2, and tick 3
    // makes it 3 and passes the line on.
    if (++held_text_ticks > 2) {
      d.flush_partial_line();
      held_text_ticks = 0;
    }
  } else {
    // Any tick with no partial line restarts the count, so the wait is always measured from the
    // last text.
    held_text_ticks = 0;
  }
}

}  // namespace

krel_main_ansi_display* main_output_window() { return main_display; }

void apply_display_settings_from_config() {
  const TConfig& config = TConfig::instance();
  krel_display_settings& s = display_settings();
  s.color_display_mode = config.get_font_colors_setting();
  s.current_theme = config.get_current_theme();
  s.mw_scrollbar_enable = config.get_mw_scrollbar_enable() != 0;
  s.colorflash_enable = config.get_colorflash_enable() != 0;
  s.button_tooltips = config.get_button_tooltips() != 0;
  s.url_hotlinking = config.get_url_hotlinking() != 0;
  // Palette and button theme are applied on every call; the font, compact, tooltip and scroll bar
  // steps below act only on a difference.
  select_palette(s.color_display_mode);
  set_button_theme_color(s.current_theme);
  if (config.get_font_size() > 0) set_text_font_size(config.get_font_size());
  if (config.get_button_font_size() > 0) set_button_font_size(config.get_button_font_size());
  if ((config.get_compact_mode() != 0) != text_font().compact) set_compact(config.get_compact_mode() != 0);
  if (krel_embedded_window::tooltips_enabled() != s.button_tooltips) krel_embedded_window::set_tooltips_enabled(s.button_tooltips);
  // Before the window exists only the shared settings change; the window reads them when it is
  // created.
  if (main_display && main_display->model().scroll_bar_shown() != s.mw_scrollbar_enable)
    main_display->show_scroll_bar(s.mw_scrollbar_enable);
}

void install_main_output_hooks() {
  krel_shell_hooks& hooks = shell_hooks();
  auto previous_children = hooks.build_main_window_children;
  hooks.build_main_window_children = [previous_children](krel_mw& mw) {
    // Settings are applied before the window is created so it starts with the configured palette,
    // fonts and scroll bar.
    set_button_theme_listener([] { broadcast_button_theme_changed(); });
    apply_display_settings_from_config();
    main_display = new krel_main_ansi_display(&mw, wxID_ANY);
    wxSize size = mw.GetClientSize();
    main_display->SetSize(0, 0, size.GetWidth(), size.GetHeight());
    main_display->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& e) {
      // The interpreter link is cleared too, so nothing writes to the destroyed window.
      if (e.GetEventObject() == main_display) {
        set_main_output(nullptr);
        main_display = nullptr;
      }
      e.Skip();
    });
    set_main_output(&main_display->interpreter());
    tavik_ansi_window::open_url_handler() = [](const char* url) {
      if (main_window) main_window->open_url(url);
    };
    // Command buttons send with echo on, like typed lines.
    krel_command_button::command_entry() = [](const char* command) {
      if (main_window) shell_hooks().send_command(*main_window, command, true);
    };
    krel_command_button::after_click() = [] {
      if (main_window) shell_hooks().focus_command_line(*main_window);
      if (main_display) main_display->follow_view();
    };
    // Earlier-installed children are built after the scrollback.
    if (previous_children) previous_children(mw);
  };
  auto previous_prompt = hooks.pass_held_prompt;
  hooks.pass_held_prompt = [previous_prompt](krel_mw& mw) {
    // Runs before earlier hooks, so their held prompts see a refreshed scrollback.
    after_main_loop(mw);
    if (previous_prompt) previous_prompt(mw);
  };
  auto previous_layout = hooks.layout_widgets;
  hooks.layout_widgets = [previous_layout](krel_mw& mw) {
    if (main_display) {
      wxSize size = mw.GetClientSize();
      main_display->SetSize(0, 0, size.GetWidth(), size.GetHeight());
    }
    if (previous_layout) previous_layout(mw);
  };
}
