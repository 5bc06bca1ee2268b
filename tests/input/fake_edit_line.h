// An edit_line over a plain string with a cursor and a selection, standing in for the entry
// control.
#pragma once

#include "client/input/edit_line.h"

class fake_edit_line : public edit_line {
 public:
  std::wstring value;
  long at = 0;
  long selection_start = -1, selection_end = -1;

  std::wstring text() const override { return value; }
  void set_text(const std::wstring& t) override {
    value = t;
    at = static_cast<long>(value.size());
    selection_start = selection_end = -1;
  }
  long cursor() const override { return at; }
  void set_cursor(long p) override { at = p; }
  bool has_selection() const override { return selection_start >= 0 && selection_end > selection_start; }
  bool whole_text_selected() const override {
    return has_selection() && selection_start == 0 && selection_end == static_cast<long>(value.size());
  }
  void select_all() override {
    selection_start = 0;
    selection_end = static_cast<long>(value.size());
    at = selection_end;
  }
  void remove_selection() override { selection_start = selection_end = -1; }
  void insert_text(const std::wstring& t) override {
    if (has_selection()) {
      value.replace(selection_start, selection_end - selection_start, t);
      at = selection_start + static_cast<long>(t.size());
      remove_selection();
    } else {
      value.insert(at, t);
      at += static_cast<long>(t.size());
    }
  }
  // Typing replaces a selection, as the entry control does.
  void type(const std::wstring& t) { insert_text(t); }
};
