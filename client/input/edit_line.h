// The editable text of the command line as the history and key logic see it. Positions count
// characters (wide characters), as the toolkit's entry control does.
#pragma once

#include <string>

class edit_line {
 public:
  virtual ~edit_line() = default;
  virtual std::wstring text() const = 0;
  // Replaces the whole text; the cursor goes to the end and nothing is selected.
  virtual void set_text(const std::wstring& text) = 0;
  virtual long cursor() const = 0;
  virtual void set_cursor(long position) = 0;
  virtual bool has_selection() const = 0;
  virtual bool whole_text_selected() const = 0;
  virtual void select_all() = 0;
  // Deselects; the cursor stays where it is.
  virtual void remove_selection() = 0;
  // Replaces the selection with the text, or inserts it at the cursor.
  virtual void insert_text(const std::wstring& text) = 0;
};
