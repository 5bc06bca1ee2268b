/*
 * Builds the eight function-key buttons and the manager that places them in the main window's
 * bottom row. The buttons share one caption font object, which is rendered again only when the
 * button font's point size changes. Each button redraws its five pictures whenever its label or
 * defined state changes. Server events define or reset buttons by number. A click sends the
 * button's command while playing.
 */
#include "client/widgets/fkey_buttons/fkey_buttons_window.h"

#include <cstdio>
#include <utility>

#include "client/drawing/wx_fonts.h"
#include "client/widgets/service_command_button.h"
#include "client/events/events.h"
#include "client/widgets/fkey_buttons/fkey_buttons_part.h"
#include "core/log.h"

const krel_prerendered_font& fkey_caption_font::current(const krel_prerendered_font& button_font) {
  int points = fkey_small_font_points(button_font.point_size);
  // Example: a 12-point button font gives a 9-point caption font. Rendering happens only when that
  // number changes, and then once for all eight buttons sharing the object.
  if (rendered_for_ != points) {
    font_.point_size = points;
    render_native_font_glyphs(font_);
    rendered_for_ = points;
  }
  return font_;
}

krel_fkey_button::krel_fkey_button(wxWindow* parent, main_window_services& window, int number,
                                   std::shared_ptr<fkey_caption_font> caption_font)
    : tavik_button(parent), window_(window), caption_font_(std::move(caption_font)), number_(number) {
  rebuild_pictures();
}

void krel_fkey_button::set_defined(bool defined) {
  defined_ = defined;
  rebuild_pictures();
}

void krel_fkey_button::set_fkey_label(const std::string& label) {
  fkey_label_ = label;
  rebuild_pictures();
}

std::string krel_fkey_button::command() const {
  char text[16];
  // Button 3 sends "f03".
  std::snprintf(text, sizeof text, "f%02d", number_);
  return text;
}

void krel_fkey_button::rebuild_pictures() {
  const krel_prerendered_font& font = caption_font_->current(look().button_font());
  lines_ = split_fkey_label(fkey_label_, bitmap_.width(), font);
  // Picture p is drawn as krel_button_picture(p), so the five indexes follow that enumeration.
  for (int p = 0; p < 5; ++p) {
    picture[p].resize(bitmap_.width(), bitmap_.height());
    draw_fkey_picture(picture[p], look().button_theme(), krel_button_picture(p), defined_, number_, lines_, font);
  }
  // false: the button is repainted without erasing its background first.
  Refresh(false);
}

void krel_fkey_button::clicked() {
  // Disabled buttons and play states other than playing send nothing, but the after-click step
  // below still runs.
  if (state_ != state_disabled && window_.current_play_state() == play_state::playing) {
    std::string cmd = command();
    if (debug_level > 1) log_printf("krel_fkey_button::clicked(), '%s'.\n", cmd.c_str());
    window_.process_command_line(cmd.c_str(), 1);
  }
  after_panel_button_click(window_, this);
}

krel_fkey_manager::krel_fkey_manager(wxWindow* parent, main_window_services& window)
    : krel_transparent_window(parent), config_(window.config()) {
  auto caption_font = std::make_shared<fkey_caption_font>();
  for (int i = 0; i < fkey_button_count; ++i) {
    // Buttons are numbered 1 to 8 and are children of the parent, not of this panel; they stay
    // hidden until show.
    auto* b = new krel_fkey_button(parent, window, i + 1, caption_font);
    b->Hide();
    buttons_[static_cast<size_t>(i)] = b;
  }
}

void krel_fkey_manager::show(bool shown) {
  // Placing the buttons before showing them keeps them from appearing at a stale position.
  if (shown) layout();
  for (auto* b : buttons_) b->Show(shown);
}

void krel_fkey_manager::layout() {
  if (debug_level > 2) {
    wxPoint screen = parent()->ClientToScreen(wxPoint(x(), y()));
    log_printf("krel_fkey_manager::layout(), at %d, %d, height %d (screen %d, %d).\n", x(), y(), height(), screen.x,
               screen.y);
  }
  for (int i = 0; i < fkey_button_count; ++i) {
    fkey_rect r = fkey_button_rect(x(), y(), height(), i);
    buttons_[static_cast<size_t>(i)]->set_rect(r.x, r.y, r.side, r.side);
  }
}

void krel_fkey_manager::attach_events(event_hub& events, std::vector<event_hub::subscription>& into) {
  into.push_back(
      events.subscribe<function_key_defined_event>([this](const function_key_defined_event& e) { setup_button(e.name, e.text); }));
  into.push_back(events.subscribe<function_keys_enabled_event>(
      [this](const function_keys_enabled_event& e) { set_buttons_enabled(e.on); }));
  into.push_back(serve_fkey_buttons_word(events, config_));
}

void krel_fkey_manager::setup_button(const char* name, const char* text) {
  fkey_setup setup = parse_fkey_setup(name, text);
  // Ignored and bogus outcomes leave every button untouched.
  if (setup.outcome != fkey_setup::result::reset && setup.outcome != fkey_setup::result::defined) return;
  // Index number - 1 maps the 1-based tag number onto the array.
  krel_fkey_button* b = buttons_[static_cast<size_t>(setup.number - 1)];
  // A reset sets an empty label, so the tooltip is emptied too.
  b->set_fkey_label(setup.label);
  b->set_defined(setup.outcome == fkey_setup::result::defined);
  b->set_tooltip(wxString::FromUTF8(setup.label.c_str()));
}

void krel_fkey_manager::set_all_defined(bool defined) {
  for (auto* b : buttons_) b->set_defined(defined);
}
