#include "client/shell/main_output_wiring.h"

#include "client/display/display_settings.h"
#include "client/display/palettes.h"
#include "client/display/textctrl_window.h"
#include "client/shell/main_window.h"
#include "client/shell/shell_hooks.h"
#include "client/widgets/button_themes.h"
#include "client/widgets/embedded_window.h"
#include "client/widgets/image_buttons.h"
#include "core/log.h"

namespace {

krel_main_ansi_display* main_display = nullptr;
int held_text_ticks = 0;

// Refreshes the scrollback once after a batch of received text, and passes on a prompt line that
// arrived without a line end after three ticks.
void after_main_loop(krel_mw&) {
  if (!main_display) return;
  krel_ansi_interpreter& d = main_display->interpreter();
  if (d.dirty) {
    d.dirty = false;
    main_display->refresh_display();
  }
  if (d.has_partial_line()) {
    if (++held_text_ticks > 2) {
      d.flush_partial_line();
      held_text_ticks = 0;
    }
  } else {
    held_text_ticks = 0;
  }
}

}  // namespace

krel_main_ansi_display* main_output_window() { return main_display; }

void install_main_output_hooks() {
  krel_shell_hooks& hooks = shell_hooks();
  auto previous_children = hooks.build_main_window_children;
  hooks.build_main_window_children = [previous_children](krel_mw& mw) {
    select_palette(display_settings().color_display_mode);
    set_button_theme_listener([] { broadcast_button_theme_changed(); });
    set_button_theme_color(display_settings().current_theme);
    main_display = new krel_main_ansi_display(&mw, wxID_ANY);
    wxSize size = mw.GetClientSize();
    main_display->SetSize(0, 0, size.GetWidth(), size.GetHeight());
    main_display->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& e) {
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
    krel_command_button::after_click() = [] {
      if (main_display) main_display->follow_view();
    };
    if (previous_children) previous_children(mw);
  };
  auto previous_prompt = hooks.pass_held_prompt;
  hooks.pass_held_prompt = [previous_prompt](krel_mw& mw) {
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
