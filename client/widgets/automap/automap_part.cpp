#include "client/widgets/automap/automap_part.h"

#include <wx/frame.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "client/display/textctrl_window.h"
#include "client/input/shortcut_table.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/automap/automap_controller.h"
#include "client/widgets/automap/automap_keys.h"
#include "client/widgets/automap/automap_layout.h"
#include "client/widgets/automap/automap_windows.h"

namespace {

enum class map_place { main_window, main_output, frame };

class automap_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    window_ = &window;
    for (auto& key : automap_config_keys()) window.config().register_key(std::move(key));
    display_ = new krel_automap_display(&window.frame(), window.config().get(map_zoom_element));
    frame_ = new krel_automap_frame(&window.frame());
    frame_->on_close = [this] { window_->config().set(map_shown_element, 0); };
    automap_state& map = display_->map();
    map.logged_in = [this] { return window_->current_play_state() == play_state::playing; };
    // The bump's thud goes to whichever part plays sounds (silent when there is none).
    map.wall_bump_sound = [this] { window_->router().events().publish(wall_bump_sound_event{}); };
    display_->renderer().send_command = [this](const char* word) { window_->process_command_line(word, 1); };
    display_->renderer().after_click = [this](wxWindow* clicked) { window_->transfer_focus_main(clicked); };
    controller_ = std::make_unique<automap_controller>(map, display_->header());
    // Control [ and ]: one zoom step smaller or larger.
    if (shortcut_table* keys = window.shortcuts()) {
      zoom_keys_[0] = keys->add(shortcut_character('[', true, false, false), [this] { step_automap_size(-1); });
      zoom_keys_[1] = keys->add(shortcut_character(']', true, false, false), [this] { step_automap_size(1); });
      // Control M (with or without Shift) and Control Shift 1 show or hide the map.
      auto switch_map = [this] { show_map(window_->config().get(map_shown_element) ? 0 : 1); };
      switch_keys_[0] = keys->add(shortcut_character('M', true, false, false), switch_map);
      switch_keys_[1] = keys->add(shortcut_character('M', true, true, false), switch_map);
      switch_keys_[2] = keys->add(shortcut_character('1', true, true, false), switch_map);
    }
    add_menu_items(window.frame());
  }

  void attach(event_hub& events) override {
    controller_->subscribe(events, subscriptions);
    subscriptions.push_back(serve_automap_word(
        events, window_->config(), [this](int on) { show_map(on); },
        [this] { controller_->start_border_flash(); }));
  }

  void describe_for_layout(layout_parts& parts) override {
    request_ = parts.add(automap_layout(layout_, current_layout_state()));
  }

  void apply_layout(const layout_result& result) override {
    const bool shown = window_->config().get(map_shown_element) != 0;
    switch (place_) {
      case map_place::main_window:
      case map_place::main_output: {
        const layout_rect r = result.of(request_);
        if (r.shown) display_->SetSize(r.x, r.y, r.width, r.height);
        display_->Show(r.shown);
        break;
      }
      case map_place::frame:
        frame_->SetClientSize(display_->display_width(), display_->display_height());
        display_->SetSize(0, 0, display_->display_width(), display_->display_height());
        display_->Show(shown);
        frame_->Show(shown);
        break;
    }
  }

  void arrange_for_layout(const layout_settings& settings) override {
    layout_ = settings.layout;
    const automap_layout_state state = current_layout_state();
    const bool shown = state.switched_on;
    krel_main_ansi_display* output = window_->main_output_window();
    map_place place = map_place::frame;
    if (state.docked)
      place = settings.layout == window_layout::embedded ? map_place::main_output : map_place::main_window;
    if (place == map_place::main_output && !output) place = map_place::main_window;

    wxWindow* parent = place == map_place::frame        ? static_cast<wxWindow*>(frame_)
                       : place == map_place::main_output ? static_cast<wxWindow*>(output)
                                                         : static_cast<wxWindow*>(&window_->frame());
    if (display_->GetParent() != parent) display_->Reparent(parent);
    place_ = place;
    // Docked in the scrollback the map shows only while playing; the layout pass places it.
    display_->Show(place == map_place::main_output ? shown && state.playing : shown);
    if (place == map_place::frame) {
      display_->SetSize(0, 0, std::max(display_->display_width(), 1), std::max(display_->display_height(), 1));
      frame_->SetClientSize(display_->display_width(), display_->display_height());
      frame_->Show(shown);
      frame_->Refresh();
    } else {
      frame_->Hide();
    }
  }

  void registered_key_changed(std::string_view element, const character_config& config) override {
    if (element == map_shown_element || element == map_docked_element) update_menu_items(config);
    if (element == map_shown_element) {
      show_or_hide(config.get_extra(element) != 0);
    } else if (element == map_zoom_element) {
      const int size = config.get_extra(element);
      if (display_->map().zoom() != std::max(size | 1, 5)) display_->set_zoom(size);
      store_capped_size(config);
    }
  }

  void apply_all_settings(const character_config& config) override {
    display_->set_zoom(config.get_extra(map_zoom_element));
    store_capped_size(config);
    show_or_hide(config.get_extra(map_shown_element) != 0);
    update_menu_items(config);
  }

  void play_state_changed(play_state) override {
    // The map is drawn only while playing: what arrived before is painted now.
    display_->map().redraw_map();
    display_->Refresh(false);
    display_->renderer().Refresh(false);
    if (place_ == map_place::main_output) window_->request_layout();
  }

  void after_main_loop() override { display_->repaint_if_dirty(); }

  void store_geometry() override { window_->config().set(map_zoom_element, display_->map().zoom()); }

  void release() override {
    for (auto& key : zoom_keys_) key.reset();
    for (auto& key : switch_keys_) key.reset();
    for (auto& item : size_items_) item.reset();
    docked_item_.reset();
    shown_item_.reset();
  }

 private:
  // The Maps menu after the online maps page: the two switches, then the sizes, which are offered
  // only while the map is shown.
  void add_menu_items(wxFrame& frame) {
    shown_item_.emplace(frame, "Maps", "&Automap", [this] { toggle_shown(); }, "&Online Maps");
    docked_item_.emplace(frame, "Maps", "Docked Map", [this] { toggle_docked(); }, "&Automap");
    const struct {
      const char* label;
      int size;   // a fixed zoom, or 0 for a step
      int delta;  // the step
    } sizes[] = {
        {"Big Map", 13, 0},          {"Medium Map", 9, 0},         {"Small Map", 7, 0},
        {"Increase Map Size", 0, 1}, {"Decrease Map Size", 0, -1},
    };
    const char* after = "Docked Map";
    for (size_t i = 0; i < std::size(sizes); ++i) {
      const auto& s = sizes[i];
      size_items_[i].emplace(
          frame, "Maps", s.label,
          [this, s] {
            // Both lay the window out at once.
            if (s.size) set_automap_size(s.size);
            else step_automap_size(s.delta);
          },
          after, part_menu_kind::command);
      after = s.label;
    }
  }
  void update_menu_items(const character_config& config) {
    const bool shown = config.get_extra(map_shown_element) != 0;
    if (shown_item_) shown_item_->check(shown);
    if (docked_item_) docked_item_->check(config.get_extra(map_docked_element) != 0);
    for (auto& item : size_items_) {
      if (item) item->enable(shown);
    }
  }
  // The map shown or hidden from a key or the server: the setter stores the value and tells every
  // part (the menu entries follow it), then the layout runs at once.
  void show_map(int on) {
    window_->config().set(map_shown_element, on ? 1 : 0);
    window_->layout_now();
  }
  void toggle_shown() {
    TConfig& config = window_->config();
    config.set(map_shown_element, config.get(map_shown_element) ? 0 : 1);
    window_->request_layout();
  }
  // Docking a hidden map shows it; the setter re-arranges the map (main window, scrollback or its
  // own frame) through the parts.
  void toggle_docked() {
    TConfig& config = window_->config();
    if (!config.get(map_shown_element)) toggle_shown();
    config.set(map_docked_element, config.get(map_docked_element) ? 0 : 1);
    window_->request_layout();
  }

  // One zoom step smaller (delta < 0) or larger (delta > 0); stored as "automap_size".
  void step_automap_size(int delta) {
    if (delta > 0) display_->zoom_in();
    else if (delta < 0) display_->zoom_out();
    window_->config().set(map_zoom_element, display_->map().zoom());
    window_->layout_now();
  }
  // Zoom set to a value (made odd).
  void set_automap_size(int size) {
    display_->set_zoom(size);
    window_->config().set(map_zoom_element, display_->map().zoom());
    window_->layout_now();
  }

  // The settings and sizes the map's place follows.
  automap_layout_state current_layout_state() {
    const TConfig& config = window_->config();
    return automap_layout_state{.docked = config.get(map_docked_element) != 0,
                                .switched_on = config.get(map_shown_element) != 0,
                                .playing = window_->current_play_state() == play_state::playing,
                                .width = display_->display_width(),
                                .height = display_->display_height(),
                                .border = automap_display_state::border};
  }

  // A size past the largest zoom is stored as that zoom, so the file saved says what is shown.
  void store_capped_size(const character_config& config) {
    if (config.get_extra(map_zoom_element) > display_->map().zoom() && display_->map().zoom() == automap::max_zoom)
      window_->config().set(map_zoom_element, automap::max_zoom);
  }

  // automap_display changed: the map and (when floating) its frame follow; docked in the
  // scrollback, a layout places it.
  void show_or_hide(bool shown) {
    // Docked in the scrollback, the layout pass decides (it shows the map only while playing).
    if (place_ == map_place::main_output) {
      if (!shown) display_->Hide();
      window_->request_layout();
    } else {
      display_->Show(shown);
    }
    if (place_ == map_place::frame) frame_->Show(shown);
    if (shown) display_->map().redraw_map();
  }

  main_window_services* window_ = nullptr;
  // Windows belong to their toolkit parents: the frame destroys the display wherever it is docked.
  krel_automap_display* display_ = nullptr;
  krel_automap_frame* frame_ = nullptr;
  std::unique_ptr<automap_controller> controller_;
  shortcut_table::registration zoom_keys_[2];
  shortcut_table::registration switch_keys_[3];
  std::optional<part_menu_item> shown_item_;
  std::optional<part_menu_item> docked_item_;
  std::optional<part_menu_item> size_items_[5];
  map_place place_ = map_place::main_window;
  window_layout layout_ = window_layout::left_bottom;  // as the last arrangement was made for
  int request_ = -1;  // the index of the map's request in the last layout pass
};

}  // namespace

std::unique_ptr<main_window_part> make_automap_part() { return std::make_unique<automap_part>(); }
