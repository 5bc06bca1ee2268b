// Clipboard text pasted into the command line and sent: whatever the bytes, what is sent is game
// text with line feeds as the only control character, and the history stays within its limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/input/command_line_model.h"
#include "client/input/game_text_fold.h"

namespace {

class plain_line : public edit_line {
 public:
  std::wstring value;
  long at = 0;
  std::wstring text() const override { return value; }
  void set_text(const std::wstring& t) override {
    value = t;
    at = static_cast<long>(value.size());
  }
  long cursor() const override { return at; }
  void set_cursor(long p) override { at = p; }
  bool has_selection() const override { return false; }
  bool whole_text_selected() const override { return false; }
  void select_all() override {}
  void remove_selection() override {}
  void insert_text(const std::wstring& t) override {
    value.insert(static_cast<size_t>(at), t);
    at += static_cast<long>(t.size());
  }
};

class checking_handler : public command_line_handler {
 public:
  int wheel_lines(int) override { return 1; }
  int keypad_command(int, bool) override { return 1; }
  int control_key(const key_press&, edit_line&) override { return 0; }
  int send_line(const std::string& text) override {
    if (text.size() >= static_cast<size_t>(typed_line_fold_bytes)) std::abort();
    for (char c : text) {
      if (c != '\n' && (c < 32 || c > 126)) std::abort();
    }
    return 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string folded = fold_to_game_text(bytes.c_str(), pasted_text_fold_bytes);
  for (char c : folded) {
    if (c != '\n' && (c < 32 || c > 126)) std::abort();
  }
  if (fold_to_game_text(folded.c_str(), pasted_text_fold_bytes) != folded) std::abort();

  command_line_model model(4);
  plain_line line;
  checking_handler handler;
  line.set_text(wide_from_utf8(bytes));  // typed as is
  model.send(line, handler);
  model.paste(line, folded);  // pasted through the fold
  key_press up;
  up.key = input_key::up;
  model.key_down(up, line, handler);
  model.key_up();
  model.send(line, handler);
  return 0;
}
