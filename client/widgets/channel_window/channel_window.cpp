/*
 * Mirrors channel_window_model with one tab button and one display per name in views_, plus a
 * placeholder tab and display for an empty page and a paging button. All are created as children
 * of the parent window and start hidden. Text goes through the model's deliver, views are made for
 * any new entries, and the text is written to the displays deliver names. layout and
 * apply_visibility then copy the model's rectangles, shown flags and tab states onto the widgets.
 * Tab and paging clicks change the model first and then run the same steps.
 */
#include "client/widgets/channel_window/channel_window.h"

#include <wx/frame.h>

#include "client/display/textctrl_window.h"
#include "client/widget_base/accessible_name.h"
#include "core/log.h"

namespace {

wxString wide(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

krel_channel_paging_button::krel_channel_paging_button(wxWindow* parent, std::function<void()> pressed)
    : krel_button(parent), pressed_(std::move(pressed)) {
  // A press acts at once, whatever the picture state (a quiet tab's state reads as disabled).
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    if (pressed_) pressed_();
  });
  // Built in the constructor, so the button carries its arrow from the start.
  rebuild_pictures();
}

void krel_channel_paging_button::rebuild_pictures() {
  krel_button::rebuild_pictures();
  // An arrow pointing right over every picture.
  for (auto& p : picture) {
    int w = p.width(), h = p.height();
    // Pictures smaller than 5 pixels on either side get no arrow.
    if (w < 5 || h < 5) continue;
    // For a 20 by 20 picture the triangle is (5,5), (15,10), (5,15), pointing right.
    krel_point arrow[3] = {{w / 4, h / 4}, {w - w / 4, h / 2}, {w / 4, h - h / 4}};
    // Every picture, whatever its state, uses the text colour of the normal picture in the current
    // button theme.
    krel_rgb colour = button_picture_colours(look().button_theme(), picture_normal, true, false).text;
    p.DrawPolygon(3, arrow, 0, 0, colour, colour);
  }
  Refresh(false);
}

krel_channel_button::krel_channel_button(wxWindow* parent, std::function<void()> pressed,
                                         std::function<void()> page_pressed)
    : krel_button(parent), pressed_(std::move(pressed)) {
  // Bound after the base class: this handler runs instead of the image button's, because a quiet
  // tab shows the "disabled" picture and must still take the click.
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    if (pressed_) pressed_();
  });
  // Only tabs given a page callback get the inner move button; the placeholder passes null, so its
  // page_button() stays null.
  if (page_pressed) {
    page_button_ = new krel_channel_paging_button(this, std::move(page_pressed));
    set_accessible_name(*page_button_, "Move the tab to the other page");
  }
}

krel_channel_window::krel_channel_window(wxWindow* parent, main_window_services& window)
    : krel_transparent_window(parent), window_(window) {
  // With a null callback, clicks on the placeholder tab do nothing.
  placeholder_button_ = new krel_channel_button(parent, nullptr, nullptr);
  placeholder_button_->set_label("(no channel)");
  placeholder_button_->set_state(krel_image_button::state_on);
  placeholder_button_->set_tooltip(
      "There are no channels to display yet. When there are,\nuse the buttons here to switch between channels.");
  placeholder_display_ = make_display("Blank Channel Tab",
                                      "There are no channels to display yet. When\nthere are, they will be displayed here.");
  placeholder_display_->write_ansi(" \n(Tabbed channel window - messages from other players will appear here.)\n");
  // The paging button's click goes through paging_pressed, which flips the page in the model.
  paging_button_ = new krel_channel_paging_button(parent, [this] { paging_pressed(); });
  set_accessible_name(*paging_button_, "Other page of channel tabs");
  placeholder_button_->Hide();
  placeholder_display_->Hide();
  paging_button_->Hide();
}

void krel_channel_display::render(krel_bitmap& bitmap) {
  tavik_ansi_window::render(bitmap);
  // Only a display that has a tab, a border and a shown tab gets the gap.
  if (!tab_ || !model().border_enabled || !tab_->IsShown()) return;
  // The top frame under the selected tab is cleared, so the tab opens into its display (the
  // default frame is two pixels: one outer, one inner).
  int left = tab_->GetPosition().x - GetPosition().x + 2;
  int right = tab_->GetPosition().x + tab_->GetSize().GetWidth() - GetPosition().x - 4;
  if (right >= left) bitmap.DrawFilledRectangle(left, 0, right, 1, krel_rgb(0, 0, 0));
}

tavik_ansi_window* krel_channel_window::make_display(const char* window_name, const char* tooltip) {
  auto* d = new krel_channel_display(parent());
  // Each display keeps at most history_bytes (2 MiB) of text.
  d->interpreter().set_history_limit(channel_window_model::history_bytes);
  d->SetName(window_name);
  d->set_listener(window_.text_window_listener());
  d->set_tooltip(tooltip);
  d->Hide();
  return d;
}

void krel_channel_window::create_views(const std::string& name) {
  channel_views v;
  v.button = new krel_channel_button(
      parent(), [this, name] { tab_pressed(name); }, [this, name] { page_move_pressed(name); });
  v.button->set_label(name.c_str());
  v.button->Hide();
  bool all = name == channel_window_model::all_name;
  std::string tooltip = all ? "Display of all channels combined." : "Tabbed display for channel '" + name + "'.";
  v.button->set_tooltip(wide(tooltip));
  v.display = make_display(name.c_str(), tooltip.c_str());
  // The cast holds because make_display always constructs a krel_channel_display.
  static_cast<krel_channel_display*>(v.display)->set_tab(v.button);
  if (all) {
    v.display->write_ansi(" \nTabbed display for all channels combined.");
  } else {
    std::string intro = " \nTabbed display for channel '" + name + "'.";
    // The channel's intro goes in through write_text, not write_ansi as the fixed "(all)" intro
    // does; the name in it comes from the server.
    v.display->write_text(intro.c_str());
  }
  views_[name] = v;
}

krel_channel_button* krel_channel_window::tab(const std::string& name) {
  auto it = views_.find(name);
  return it == views_.end() ? nullptr : it->second.button;
}

tavik_ansi_window* krel_channel_window::display(const std::string& name) {
  auto it = views_.find(name);
  return it == views_.end() ? nullptr : it->second.display;
}

void krel_channel_window::display_tilde_text(const char* channel, const char* text, int length) {
  // deliver may add "(all)" and the channel. Every model entry without views gets them here, so
  // views_ keeps up with the entries.
  channel_window_model::delivery d = model_.deliver(channel);
  for (const channel_entry& e : model_.entries())
    if (!views_.count(e.name)) create_views(e.name);
  // If "(all)" still has no views, the text is dropped and an error is logged.
  if (!views_.count(channel_window_model::all_name)) {
    if (debug_level > 0) log_printf("Error in krel_channel_window::display_tilde_text(), null 'all' channel?\n");
    return;
  }
  // The channel's display gets the text first, then "(all)"; each gets it once, since deliver
  // leaves the channel empty for "(all)" itself.
  if (!d.channel.empty()) views_[d.channel].display->xdisplay_tilde_text(text, length);
  views_[d.all].display->xdisplay_tilde_text(text, length);
  // Layout runs only when entries were added. apply_visibility always runs, because deliver's
  // marks change tab pictures.
  if (d.created) layout();
  apply_visibility();
  if (debug_level > 2 && length > 1) {
    for (const channel_entry& e : model_.entries())
      log_printf("krel_channel_window::display_tilde_text(), tab '%s' state %d%s.\n", e.name.c_str(), e.state,
                 e.display_shown ? ", shown" : "");
  }
}

void krel_channel_window::write_channel_message(const char* channel, const char* text) {
  // The newline and the text are two deliveries to the same channel; a null text writes only the
  // newline.
  display_tilde_text(channel, "\n", 1);
  if (text) display_tilde_text(channel, text, static_cast<int>(std::strlen(text)));
}

void krel_channel_window::refresh_written_displays() {
  for (auto& [name, v] : views_) {
    // Only displays marked dirty repaint, and the mark is cleared, so later calls in the same
    // batch skip unchanged displays.
    if (!v.display->is_dirty()) continue;
    v.display->refresh_display();
    v.display->clear_dirty();
  }
}

void krel_channel_window::clear_channels() {
  if (debug_level > 2) log_printf("krel_channel_window::clear_channels(), %zu tabs.\n", views_.size());
  for (auto& [name, v] : views_) {
    // Widgets are destroyed and views_ is emptied together, so no pointer to them remains.
    // Clearing the model then lets layout and apply_visibility bring back the placeholder.
    v.button->Destroy();
    v.display->Destroy();
  }
  views_.clear();
  model_.clear();
  layout();
  apply_visibility();
}

tavik_ansi_window* krel_channel_window::current_display() {
  tavik_ansi_window* d = display(model_.current());
  // Falls back to the placeholder display, which the constructor creates, so the command line's
  // keys always get a display.
  return d ? d : placeholder_display_;
}

bool krel_channel_window::follows_new_text() { return current_display()->is_following(); }
void krel_channel_window::release_hold() { current_display()->follow_view(); }
void krel_channel_window::clear_selection() {
  tavik_ansi_window* d = current_display();
  d->model().selection.selecting = false;
  d->Refresh(false);
}

void krel_channel_window::tab_pressed(const std::string& name) {
  model_.select(name);
  apply_visibility();
  window_.transfer_focus_main(tab(name));
}

void krel_channel_window::page_move_pressed(const std::string& name) {
  model_.move_to_other_page(name);
  layout();
  apply_visibility();
}

void krel_channel_window::paging_pressed() {
  model_.flip_page();
  // The paging button shows state_on on page 1 and state_normal on page 0.
  paging_button_->set_state(model_.page() ? krel_image_button::state_on : krel_image_button::state_normal);
  // Layout comes before visibility because the tab rectangles depend on how many tabs the new page
  // holds.
  layout();
  apply_visibility();
}

void krel_channel_window::show(bool shown) {
  model_.update_visibility(shown);
  apply_visibility();
}

void krel_channel_window::layout() {
  // The width and height of 18 digits in the button font set the tab size.
  krel_text_extent digits = look_of(parent()).button_font().text_size("123456789012345678");
  int page = model_.page();
  channel_layout l =
      lay_out_channel_window(x(), y(), width(), height(), digits.width, digits.height, model_.count_on_page(page));
  paging_button_->set_rect(l.paging_button.x, l.paging_button.y, l.paging_button.width, l.paging_button.height);
  placeholder_button_->set_rect(l.placeholder_button.x, l.placeholder_button.y, l.placeholder_button.width,
                                l.placeholder_button.height);
  placeholder_display_->set_rect(l.display.x, l.display.y, l.display.width, l.display.height);
  // index counts only the shown page's entries, in the model's name order, so they match l.tabs
  // from left to right. Every display gets the same rectangle, hidden ones included.
  size_t index = 0;
  for (const channel_entry& e : model_.entries()) {
    auto it = views_.find(e.name);
    if (it == views_.end()) continue;
    channel_views& v = it->second;
    v.display->set_rect(l.display.x, l.display.y, l.display.width, l.display.height);
    if (e.page != page || index >= l.tabs.size()) continue;
    const channel_rect& r = l.tabs[index++];
    v.button->set_rect(r.x, r.y, r.width, r.height);
    // page_move is relative to the tab, because the move button is a child of the tab button.
    v.button->page_button()->set_rect(l.page_move.x, l.page_move.y, l.page_move.width, l.page_move.height);
  }
}

void krel_channel_window::apply_visibility() {
  // The model is recomputed for the window's current shown state, so a hidden window hides every
  // tab and display.
  model_.update_visibility(shown());
  for (const channel_entry& e : model_.entries()) {
    auto it = views_.find(e.name);
    if (it == views_.end()) continue;
    channel_views& v = it->second;
    v.display->Show(e.display_shown);
    v.button->Show(e.tab_shown);
    // State is set only when it changed, and the tab and its inner move button always get the same
    // state.
    if (v.button->state() != e.state) {
      v.button->set_state(e.state);
      v.button->page_button()->set_state(e.state);
    }
  }
  placeholder_button_->Show(model_.placeholder_shown());
  placeholder_display_->Show(model_.placeholder_shown());
  // The paging button is shown whenever the window is, on either page.
  paging_button_->Show(shown());
}
