#include "client/shell/main_output_part.h"

#include <wx/frame.h>

#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "client/display/textctrl_window.h"
#include "client/drawing/wx_fonts.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/embedded_window.h"
#include "client/widget_base/fonts.h"
#include "core/log.h"

namespace {

// Settings that change how the main output window and the buttons draw.
bool is_display_setting(character_config_key key) {
  switch (key) {
    case character_config_key::font_colors_setting:
    case character_config_key::current_theme:
    case character_config_key::font_size:
    case character_config_key::button_font_lsize:
    case character_config_key::compact_mode:
    case character_config_key::mw_scrollbar_enable:
    case character_config_key::colorflash_enable:
    case character_config_key::button_tooltips:
    case character_config_key::url_hotlinking:
      return true;
    default:
      return false;
  }
}

}  // namespace

void main_output_part::create(main_window_services& window) {
  config_ = &window.config();
  window_ = &window;
  look_ = source_look_of(&window.frame());
  apply_display_settings();
  display_ = new krel_main_ansi_display(&window.frame(), wxID_ANY);
  // The windows docked in here are placed by the layout pass from the width it gave: a size the
  // pass did not give asks for another pass.
  display_->size_changed = [this] {
    const int width = display_->GetClientSize().GetWidth();
    const int scroll_bar = display_->model().scroll_bar_shown() ? display_->model().scroll_bar_width() : 0;
    if (width == placed_width_ && scroll_bar == placed_scroll_bar_) return;
    placed_width_ = width;
    placed_scroll_bar_ = scroll_bar;
    window_->request_layout();
  };
  display_->set_listener(window.text_window_listener());
  display_->set_scroll_bar_enabled(config_->get_mw_scrollbar_enable() != 0);
  display_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == display_) display_ = nullptr;
    e.Skip();
  });
}

void main_output_part::register_sinks(dispatch_router& router) { router.widgets.main_output = display_; }

void main_output_part::unregister_sinks(dispatch_router& router) {
  if (router.widgets.main_output == display_) router.widgets.main_output = nullptr;
}

void main_output_part::attach(event_hub& events) {
  subscriptions.push_back(serve_main_window_word(events, [this] {
    if (display_) display_->flash_border();
  }));
}

void main_output_part::release() {
  if (display_) display_->size_changed = nullptr;
}

void main_output_part::describe_for_layout(layout_parts& parts) {
  if (display_ && display_->model().scroll_bar_shown())
    parts.output_scroll_bar = display_->model().scroll_bar_width();
  placed_scroll_bar_ = parts.output_scroll_bar;
}

void main_output_part::apply_layout(const layout_result& result) {
  if (!display_) return;
  const layout_rect& r = result.main_output;
  placed_width_ = r.width;
  display_->SetSize(r.x, r.y, r.width, r.height);
  display_->model().set_docked_left(result.output_text_clear_left);
  if (debug_level > 1) {
    // The screen position too: the menu bar sits between the frame's corner and its client area.
    wxPoint screen = display_->GetParent()->ClientToScreen(wxPoint(r.x, r.y));
    log_printf("main_output_part::apply_layout(), at (%d, %d) %d x %d (screen %d, %d).\n", r.x, r.y, r.width,
               r.height, screen.x, screen.y);
  }
  display_->follow_view();
}

void main_output_part::setting_changed(character_config_key key, const character_config& config) {
  if (is_display_setting(key)) apply_display_settings();
  if (key == character_config_key::split_scrollback_lines && display_) {
    display_->model().set_split_rows(config.get(character_config_key::split_scrollback_lines));
  }
}

void main_output_part::apply_all_settings(const character_config& config) {
  apply_display_settings();
  if (display_) display_->model().set_split_rows(config.get(character_config_key::split_scrollback_lines));
}

void main_output_part::apply_display_settings() {
  const TConfig& config = *config_;
  // The look knows no windows: a change reaches every window that draws with it from here.
  if (look_) {
    if (look_->set_palette_mode(config.get_font_colors_setting())) broadcast_palette_changed();
    if (look_->set_button_theme(config.get_current_theme())) broadcast_button_theme_changed();
    if (look_->set_tooltips(config.get_button_tooltips() != 0)) broadcast_tooltips_changed();
    // The faces stored with the fonts are drawn with; a face this machine lacks leaves the
    // fixed-pitch family.
    const krel_font& text = look_->text_font();
    const krel_font& button = look_->button_font();
    set_text_font(*look_, face_from_description(config.get_font()),
                  config.get_font_size() > 0 ? config.get_font_size() : text.point_size);
    set_button_font(*look_, face_from_description(config.get_button_font()),
                    config.get_button_font_size() > 0 ? config.get_button_font_size() : button.point_size);
    const bool compact = config.get_compact_mode() != 0;
    if (compact != text.compact) set_compact(*look_, compact);
  }
  if (display_) display_->set_scroll_bar_enabled(config.get_mw_scrollbar_enable() != 0);
}

// Refreshes the scrollback once after a batch of received text, and passes on a prompt line that
// arrived without a line end after three ticks.
void main_output_part::after_main_loop() {
  if (!display_) return;
  krel_ansi_interpreter& d = display_->interpreter();
  if (d.dirty) {
    d.dirty = false;
    display_->refresh_display();
  }
  if (d.has_partial_line()) {
    if (++held_text_ticks_ >= held_prompt_ticks) {
      d.flush_partial_line();
      held_text_ticks_ = 0;
    }
  } else {
    held_text_ticks_ = 0;
  }
}
