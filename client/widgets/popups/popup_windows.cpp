/*
 * Runs the server's popup windows. The manager checks each definition, makes a floating tool frame
 * sized from saved geometry or from the text font, and makes a toggle button that owns that frame.
 * A record's index in records_ is the id popup_order keeps, so records_ is only ever appended to
 * or cleared as a whole. Button and window point at each other, and whichever goes first clears
 * the other's pointer. When a window exists, opening or closing it by button, key, menu or close
 * box sends a tvkwindow line to the server and refreshes the menu.
 */
#include "client/widgets/popups/popup_windows.h"

#include <wx/display.h>
#include <wx/gdicmn.h>

#include <algorithm>

#include "client/config/tconfig.h"
#include "client/display/textctrl_window.h"
#include "core/log.h"

namespace {

constexpr long popup_style = wxCAPTION | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER | wxSYSTEM_MENU |
                             wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;

// Every line a popup sends carries the server's text (its name, its open command).
void send_quietly(main_window_services& window, const std::string& line) {
  window.process_server_defined_line(line.c_str(), 0);
}

}  // namespace

krel_popup_window::krel_popup_window(wxWindow* parent, const checked_popup_definition& definition,
                                     tavik_window_listener* listener)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8(definition.title.c_str()), wxDefaultPosition, wxDefaultSize,
              popup_style, wxString::FromUTF8(("popup window " + definition.title).c_str())),
      command_(definition.command) {
  // The display is a child of the frame, so the frame destroys it.
  display_ = new tavik_ansi_window(this);
  display_->interpreter().set_history_limit(popup_limits::history_bytes);
  display_->SetName(wxString::FromUTF8(("popup window " + definition.title + " display").c_str()));
  display_->set_listener(listener);
  // The server refills a popup as a whole: it never holds, has no frame and reads from the top.
  display_->model().never_hold = true;
  display_->model().border_enabled = false;
  display_->model().top_anchored = true;
  if (definition.options.noscroll) display_->show_scroll_bar(false);
  if (definition.options.nowrap) display_->set_linewrap(0);
  Bind(wxEVT_CLOSE_WINDOW, &krel_popup_window::OnClose, this);
  Bind(wxEVT_SIZE, &krel_popup_window::OnSize, this);
  Bind(wxEVT_ICONIZE, &krel_popup_window::OnIconize, this);
}

krel_popup_window::~krel_popup_window() {
  // A frame destroyed on its own, as on an unvetoable close, makes the button forget it.
  if (controller_) controller_->unlink_window(this);
}

void krel_popup_window::OnClose(wxCloseEvent& event) {
  // Closes that cannot be vetoed destroy the frame for real; the destructor then unlinks it from
  // its button.
  if (!event.CanVeto()) {
    Destroy();
    return;
  }
  // The close box only hides the window; it lives until disconnection.
  event.Veto();
  if (controller_) {
    controller_->closed_by_box();
  } else {
    if (debug_level > 1) log_printf("Error in krel_popup_window::close_handler(), no controller?\n");
    Hide();
  }
}

void krel_popup_window::OnSize(wxSizeEvent& event) {
  wxSize size = GetClientSize();
  // The display never gets less than 1 pixel of width or 24 of height, even when the frame is
  // shrunk further.
  if (display_) display_->set_rect(0, 0, std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 24));
  event.Skip();
}

void krel_popup_window::OnIconize(wxIconizeEvent& event) {
  if (!event.IsIconized()) {
    // Restoring a popup while the main window is minimized restores the main window too.
    auto* main = dynamic_cast<wxTopLevelWindow*>(GetParent());
    if (main && main->IsIconized()) main->Iconize(false);
  }
  event.Skip();
}

krel_popup_button::krel_popup_button(wxWindow* parent, krel_popup_manager& manager, const std::string& name,
                                     krel_popup_window* window)
    : tavik_button(parent), manager_(manager), name_(name), window_(window) {
  toggle = true;
  set_label(name.c_str());
  // The window learns its button here; the button already holds the window.
  if (window_) window_->set_controller(this);
}

krel_popup_button::~krel_popup_button() {
  if (window_) {
    // Cleared before Destroy so the window's destructor finds no controller and does not call back
    // into this half-destroyed button.
    window_->set_controller(nullptr);
    window_->Destroy();
    window_ = nullptr;
  }
}

void krel_popup_button::unlink_window(krel_popup_window* window) {
  if (window != window_) {
    if (debug_level > 1) log_printf("Error in krel_popup_button::unlink_window(), bad target?\n");
    return;
  }
  window_ = nullptr;
}

void krel_popup_button::toggle_state() {
  main_window_services& services = manager_.services();
  if (!window_) {
    if (debug_level > 1) log_printf("Error in krel_popup_button::toggle_state(), no target?\n");
    // Focus goes back to the main window even on this error path.
    services.transfer_focus_main(this);
    return;
  }
  if (window_->IsShown()) {
    set_state(state_normal);
    send_quietly(services, "tvkwindow close " + name_);
    window_->Hide();
  } else {
    set_state(state_on);
    send_quietly(services, "tvkwindow open " + name_);
    // Passed on even when empty: while connected the server then gets an empty line.
    send_quietly(services, window_->open_command());
    if (window_->IsIconized()) window_->Iconize(false);
    window_->Show();
    // Read after Show, because the window may have been placed anew since it was last shown.
    wxPoint position = window_->GetPosition();
    int width = window_->GetClientSize().GetWidth();
    wxSize screen = wxGetDisplaySize();  // asked anew each time: screens come and go
    if (debug_level > 1)
      log_printf("krel_popup_button::toggle_state(), position %d, %d.\n", position.x, position.y);
    // A saved x of 1850 for a 200-pixel window on a 1920-pixel screen becomes 48.
    popup_position placed = clamp_popup_position(position.x, position.y, width, screen.GetWidth(), screen.GetHeight());
    window_->Move(placed.x, placed.y);
  }
  // The menu's check mark for this popup changes in both branches.
  manager_.notify_menu();
  services.transfer_focus_main(this);
}

void krel_popup_button::closed_by_box() {
  send_quietly(manager_.services(), "tvkwindow close " + name_);
  set_state(state_normal);
  // Unlike toggle_state, the message goes out even when no window is linked.
  if (window_) window_->Hide();
  manager_.notify_menu();
}

krel_popup_manager::krel_popup_manager(wxWindow* parent, main_window_services& window)
    : krel_transparent_window(parent), window_(window) {}

krel_popup_manager::~krel_popup_manager() = default;

krel_popup_button* krel_popup_manager::find_button(const std::string& name) {
  for (const auto& r : records_)
    if (r->definition.name == name) return r->button;
  return nullptr;
}

output_display* krel_popup_manager::find_window_display(const char* name) {
  if (!name) return nullptr;
  krel_popup_button* button = find_button(name);
  if (!button || !button->window()) return nullptr;
  return button->window()->display();
}

popup_size krel_popup_manager::text_client_size(const popup_record& record) const {
  const krel_font& font = look_of(parent()).text_font();
  int widest = 1;
  // The widest printable ASCII glyph sets the column width, at least 1 pixel.
  for (int c = 32; c <= 126; ++c) widest = std::max(widest, font.char_size(c).width);
  return popup_client_size(record.definition.columns, record.definition.lines, widest, font.line_height());
}

void krel_popup_manager::store_geometry(const popup_record& record, bool zero) {
  popup_geometry g;
  g.name = record.definition.name;
  // Zeros are stored only on reset; without a window nothing is stored at all.
  if (zero) {
    g.x = g.y = g.width = g.height = 0;
  } else if (record.button && record.button->window()) {
    krel_popup_window* w = record.button->window();
    wxPoint position = w->GetPosition();
    wxSize size = w->GetClientSize();
    g.x = position.x;
    g.y = position.y;
    g.width = size.GetWidth();
    g.height = size.GetHeight();
  } else {
    return;
  }
  window_.config().record_popup_geometry(g);
}

void krel_popup_manager::create_window(const popup_definition& definition) {
  checked_popup_definition checked;
  if (!check_popup_definition(definition, checked)) return;
  // A repeated name is ignored, so a server resending its definitions keeps the existing windows.
  if (find_button(checked.name)) return;  // the first definition of a name stands
  if (records_.size() >= popup_limits::max_popups) {
    // Logged once; destroy_all clears the flag so the next connection may log it again.
    if (!limit_reported_ && debug_level > 0)
      log_printf("Warning in krel_popup_manager::create_window() - %d popups already, refusing more.\n",
                 int(popup_limits::max_popups));
    limit_reported_ = true;
    return;
  }

  auto record = std::make_unique<popup_record>();
  record->definition = checked;
  auto* window = new krel_popup_window(&window_.frame(), checked, window_.text_window_listener());
  popup_geometry saved = window_.config().find_popup_geometry(checked.name.c_str());
  // A saved size counts only when both sides are positive; otherwise the text size applies, such
  // as 640 by 392 for 80 by 24.
  if (saved.width > 0 && saved.height > 0) {
    window->SetClientSize(saved.width, saved.height);
  } else {
    popup_size size = text_client_size(*record);
    window->SetClientSize(size.width, size.height);
  }
  // The saved position applies even when the size fell back; an unsaved name has zeros.
  window->Move(saved.x, saved.y);
  saved.name = checked.name;
  // Writing the entry back under the checked name makes the configuration hold every defined
  // popup.
  window_.config().record_popup_geometry(saved);

  record->button = new krel_popup_button(parent(), *this, checked.name, window);
  // Taken before push_back, so the id equals the record's index.
  int id = static_cast<int>(records_.size());
  order_.add(id, checked.options.menuonly);
  krel_popup_button* button = record->button;
  records_.push_back(std::move(record));
  if (checked.options.menuonly) {
    // A menu-only popup has a button but never shows it; only the menu and the keys reach it.
    button->Hide();
  } else {
    button->Show(shown());
    layout();
  }
  if (debug_level > 2) log_printf("krel_popup_manager::create_window(), '%s'.\n", checked.name.c_str());
  notify_menu();
}

void krel_popup_manager::destroy_all() {
  // Geometry is saved first, since destroying a button takes its window with it.
  for (const auto& r : records_) store_geometry(*r, false);
  order_.clear();
  // Each button owns its window and destroys it with itself.
  for (const auto& r : records_)
    if (r->button) r->button->Destroy();
  records_.clear();
  limit_reported_ = false;
  notify_menu();
}

void krel_popup_manager::toggle_window(int n) {
  // The key count runs through order_, newest buttons first, unlike menu indexes, which follow
  // definition order.
  int id = order_.nth(n);
  if (id < 0) return;
  records_[static_cast<size_t>(id)]->button->toggle_state();
}

void krel_popup_manager::save_geometry() {
  for (const auto& r : records_) store_geometry(*r, false);
}

void krel_popup_manager::reset_positions() {
  for (const auto& r : records_) {
    krel_popup_window* w = r->button ? r->button->window() : nullptr;
    if (!w) continue;
    w->Move(48, 48);
    popup_size size = text_client_size(*r);
    w->SetClientSize(size.width, size.height);
    // Zeros are stored so the next connection sizes the window from the text font again.
    store_geometry(*r, true);
  }
}

void krel_popup_manager::show(bool shown) {
  // Only the button list is shown or hidden; menu-only buttons stay hidden.
  for (int id : order_.button_list()) records_[static_cast<size_t>(id)]->button->Show(shown);
  if (shown) layout();
}

void krel_popup_manager::layout() {
  if (debug_level > 2) {
    wxPoint screen = parent()->ClientToScreen(wxPoint(x(), y()));
    log_printf("krel_popup_manager::layout(), at %d, %d, height %d (screen %d, %d).\n", x(), y(), height(), screen.x,
               screen.y);
  }
  int index = 0;
  for (int id : order_.button_list()) {
    // Index 0, the newest button, sits at the left of the row.
    popup_button_rect r = popup_button_place(x(), y(), height(), index++);
    records_[static_cast<size_t>(id)]->button->set_rect(r.x, r.y, r.side, r.side);
  }
}

void krel_popup_manager::flash_buttons() {
  for (int id : order_.button_list()) records_[static_cast<size_t>(id)]->button->flash();
}

std::vector<popup_menu_entry> krel_popup_manager::menu_entries() const {
  std::vector<popup_menu_entry> entries;
  for (const auto& r : records_) {
    krel_popup_window* w = r->button ? r->button->window() : nullptr;
    // Entries follow records_, so a menu index is a record index for toggle_menu_entry.
    entries.push_back({r->definition.name, w && w->IsShown()});
  }
  return entries;
}

void krel_popup_manager::toggle_menu_entry(int index) {
  // Out-of-range indexes are ignored rather than refused with a log.
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return;
  records_[static_cast<size_t>(index)]->button->toggle_state();
}

void krel_popup_manager::notify_menu() {
  if (menu_changed) menu_changed();
}
