/*
 * Adapts a toolkit rich text control to the command line model. The control serves as the model's
 * edit_line, and its key, wheel and paste events are translated and passed to the model. The model
 * answers through a private forwarder that turns the four command_line_handler calls into this
 * class's virtual hooks, so a subclass that overrides those hooks decides what routed keys do.
 * Colours are reapplied after each change of text, font or mode.
 */
#include "client/input/command_line_input.h"

#include <wx/clipbrd.h>

#include <cctype>

#include "core/log.h"

// Lets the model call the control's virtual hooks without the control deriving from
// command_line_handler; control_key drops the edit_line because the hook here takes only the
// press, and an override can pass the control itself.
class krel_command_line_input::forwarder : public command_line_handler {
 public:
  explicit forwarder(krel_command_line_input& owner) : owner_(owner) {}
  int wheel_lines(int count) override { return owner_.wheel_lines(count); }
  int send_line(const std::string& text) override { return owner_.send_line(text); }
  int keypad_command(int code, bool repeat) override { return owner_.keypad_command(code, repeat); }
  int control_key(const key_press& press, edit_line&) override { return owner_.control_key(press); }

 private:
  krel_command_line_input& owner_;
};

// wxTE_PROCESS_ENTER keeps Enter in this control so the key handler sees it, and wxTE_NOHIDESEL
// keeps a push-through selection visible while the control lacks focus.
krel_command_line_input::krel_command_line_input(wxWindow* parent, wxWindowID id,
                                                 int history_capacity)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_RICH2 | wxBORDER_NONE | wxTE_PROCESS_ENTER |
                     wxTE_NOHIDESEL),
      model_(history_capacity),
      forwarder_(new forwarder(*this)) {
  Bind(wxEVT_KEY_DOWN, &krel_command_line_input::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &krel_command_line_input::OnKeyUp, this);
  Bind(wxEVT_MOUSEWHEEL, &krel_command_line_input::OnMouseWheel, this);
  Bind(wxEVT_TEXT_PASTE, &krel_command_line_input::OnPaste, this);
  apply_colors();
}

// The forwarder is created and owned here and only refers back to this control.
krel_command_line_input::~krel_command_line_input() { delete forwarder_; }

// SetDefaultStyle covers text typed later and SetStyle recolours what is already there, so both
// are needed after a mode or font change; an empty control has no range to restyle.
void krel_command_line_input::apply_colors() {
  // Hidden mode draws the text in the background colour.
  wxColour text_colour = model_.is_hidden() ? background_ : foreground_;
  SetBackgroundColour(background_);
  SetForegroundColour(text_colour);
  wxTextAttr style(text_colour, background_);
  SetDefaultStyle(style);
  long last = GetLastPosition();
  if (last > 0) SetStyle(0, last, style);
}

void krel_command_line_input::hide_input() {
  model_.hide_input();
  apply_colors();
}

void krel_command_line_input::show_input() {
  model_.show_input();
  apply_colors();
}

void krel_command_line_input::set_input_font(const wxFont& font) {
  SetFont(font);
  apply_colors();
}

std::wstring krel_command_line_input::text() const { return GetValue().ToStdWstring(); }

// ChangeValue replaces the text without a text-change event; the cursor then goes to the end as
// edit_line requires, and the current mode's colours are applied to the new text.
void krel_command_line_input::set_text(const std::wstring& text) {
  ChangeValue(wxString(text));
  SetInsertionPointEnd();
  apply_colors();
}

long krel_command_line_input::cursor() const { return GetInsertionPoint(); }

void krel_command_line_input::set_cursor(long position) { SetInsertionPoint(position); }

bool krel_command_line_input::has_selection() const {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  return from != to;
}

// On an empty line from and to are both 0, so this is false and the model's whole-selection
// routing never runs on an empty entry.
bool krel_command_line_input::whole_text_selected() const {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  return from == 0 && to == GetLastPosition() && to > 0;
}

void krel_command_line_input::select_all() { SetSelection(-1, -1); }

void krel_command_line_input::remove_selection() {
  long at = GetInsertionPoint();
  SetSelection(at, at);
}

void krel_command_line_input::insert_text(const std::wstring& text) { WriteText(wxString(text)); }

// Presses the model does not consume are skipped so the control still does its own editing. After
// Enter the colours are reapplied here because sending may leave the text selected rather than
// replaced through set_text.
void krel_command_line_input::OnKeyDown(wxKeyEvent& event) {
  key_press press = key_press_from_event(event);
  bool consumed = model_.key_down(press, *this, *forwarder_);
  if (press.key == input_key::enter || press.key == input_key::keypad_enter) apply_colors();
  if (!consumed) event.Skip();
}

// Clearing the flag here separates a fresh press from auto-repeat, since a key-down arriving
// before any key-up counts as a repeat.
void krel_command_line_input::OnKeyUp(wxKeyEvent& event) {
  model_.key_up();
  event.Skip();
}

// The event is not skipped, so the control does not scroll its own text; the model turns the
// rotation into whole notches.
void krel_command_line_input::OnMouseWheel(wxMouseEvent& event) {
  model_.wheel(event.GetWheelRotation(), event.GetWheelDelta(), *forwarder_);
}

void krel_command_line_input::OnPaste(wxClipboardTextEvent&) {
  // Every paste (shortcut or context menu) goes through the folding paste; never Skip().
  if (debug_level > 1) log_printf("krel_command_line_input::pasteEvent()\n");
  manual_clipboard_paste();
}

key_press key_press_from_event(const wxKeyEvent& event) {
  key_press p;
  // Meta and raw Control also count as Control, so the shortcuts work where the toolkit maps
  // Control to another key.
  p.control = event.ControlDown() || event.MetaDown() || event.RawControlDown();
  p.shift = event.ShiftDown();
  p.alt = event.AltDown();
  int code = event.GetKeyCode();
  switch (code) {
    case WXK_BACK: p.key = input_key::backspace; break;
    case WXK_TAB: p.key = input_key::tab; break;
    case WXK_RETURN: p.key = input_key::enter; break;
    case WXK_NUMPAD_ENTER: p.key = input_key::keypad_enter; break;
    case WXK_ESCAPE: p.key = input_key::escape; break;
    case WXK_HOME: p.key = input_key::home; break;
    case WXK_END: p.key = input_key::end; break;
    case WXK_LEFT: p.key = input_key::left; break;
    case WXK_RIGHT: p.key = input_key::right; break;
    case WXK_UP: p.key = input_key::up; break;
    case WXK_DOWN: p.key = input_key::down; break;
    case WXK_PAGEUP: p.key = input_key::page_up; break;
    case WXK_PAGEDOWN: p.key = input_key::page_down; break;
    case WXK_NUMPAD_HOME: p.key = input_key::keypad_home; break;
    case WXK_NUMPAD_UP: p.key = input_key::keypad_up; break;
    case WXK_NUMPAD_PAGEUP: p.key = input_key::keypad_page_up; break;
    case WXK_NUMPAD_LEFT: p.key = input_key::keypad_left; break;
    case WXK_NUMPAD_RIGHT: p.key = input_key::keypad_right; break;
    case WXK_NUMPAD_END: p.key = input_key::keypad_end; break;
    case WXK_NUMPAD_DOWN: p.key = input_key::keypad_down; break;
    case WXK_NUMPAD_PAGEDOWN: p.key = input_key::keypad_page_down; break;
    case WXK_NUMPAD_BEGIN: p.key = input_key::keypad_center; break;
    case WXK_CLEAR: p.key = input_key::clear; break;
    case WXK_NUMPAD_SUBTRACT: p.key = input_key::keypad_minus; break;
    case WXK_NUMPAD_ADD: p.key = input_key::keypad_plus; break;
    // Lone modifier and lock keys are marked so the model ignores them entirely.
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_ALT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_WINDOWS_MENU:
    case WXK_NUMLOCK:
    case WXK_CAPITAL:
    case WXK_SCROLL: p.key = input_key::modifier; break;
    default:
      // The function keys' codes run in order, so F5 gives a function_number of 5.
      if (code >= WXK_F1 && code <= WXK_F12) {
        p.key = input_key::function;
        p.function_number = code - WXK_F1 + 1;
      } else if (code >= 32 && code < 127) {
        p.key = input_key::character;
        // Letters are matched in upper case, as the Control table compares them.
        p.character = std::toupper(code);
        // The shifted digits of the usual layout stand for Control-Shift and a digit.
        static const char shifted_digits[] = ")!@#$%^&*(";
        // Example: '(' sits at index 9, so Shift with '(' becomes '9', the key the Control table
        // uses for the scrollbar setting; without Shift the character is kept.
        for (int d = 0; d < 10; ++d) {
          if (code == shifted_digits[d] && p.shift) p.character = '0' + d;
        }
      } else {
        p.key = input_key::other;
      }
  }
  return p;
}
