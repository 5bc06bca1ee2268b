/*
 * Writes mirror_edits straight into the GTK text buffer behind the wxTextCtrl, in character
 * offsets, and hands the keyboard back on F6 or Escape. apply holds a focused reader's caret on a
 * temporary mark across the edit; otherwise it sends the caret and the view to the end.
 */
#include "client/widgets/screen_reader/mirror_window.h"

#include <gtk/gtk.h>

#include "client/widget_base/accessible_name.h"

namespace {

GtkTextView* text_view_of(wxTextCtrl& control) {
  GtkWidget* widget = control.GetConnectWidget();
  // Any widget that is not a text view gives null, and apply then leaves the text untouched.
  return widget && GTK_IS_TEXT_VIEW(widget) ? GTK_TEXT_VIEW(widget) : nullptr;
}

}  // namespace

mirror_window::mirror_window(wxWindow* parent, std::function<void()> leave)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP),
      leave_(std::move(leave)) {
  // A read-only view still keeps a caret the arrow keys move, so a reader can go line by line.
  if (GtkTextView* view = text_view_of(*this)) gtk_text_view_set_cursor_visible(view, TRUE);
  set_accessible_name(*this, accessible_label);
  set_accessible_description(*this, "The game's text. F6 or Escape goes back to the command line.");
  Bind(wxEVT_KEY_DOWN, &mirror_window::on_key_down, this);
}

int mirror_window::height_for_lines(int lines) const { return GetCharHeight() * lines + 8; }

void mirror_window::apply(const mirror_edit& edit) {
  GtkTextView* view = text_view_of(*this);
  if (!view) return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  GtkTextIter start, end;
  // Taken before editing: focus decides whether the caret is kept or moved to the end.
  const bool reading = HasFocus();
  // The caret follows a deletion by itself; only text added where it stands would push it on.
  GtkTextIter caret;
  gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
  // Left gravity: text inserted at the mark goes after it, so an append at the caret's place
  // leaves the mark where the reader was.
  GtkTextMark* kept = gtk_text_buffer_create_mark(buffer, nullptr, &caret, TRUE);
  if (edit.cut_tail_from >= 0) {
    gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<gint>(edit.cut_tail_from));
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_delete(buffer, &start, &end);
  }
  if (!edit.append.empty()) {
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, edit.append.data(), static_cast<gint>(edit.append.size()));
  }
  if (edit.cut_head > 0) {
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(edit.cut_head));
    gtk_text_buffer_delete(buffer, &start, &end);
  }
  if (reading) {
    GtkTextIter where;
    gtk_text_buffer_get_iter_at_mark(buffer, &where, kept);
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    // The caret is put back only when the insertion pushed it past the mark.
    if (!gtk_text_iter_equal(&where, &caret)) gtk_text_buffer_place_cursor(buffer, &where);
  } else {
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_place_cursor(buffer, &end);
    gtk_text_view_scroll_mark_onscreen(view, gtk_text_buffer_get_insert(buffer));
  }
  // A new mark is made on every call, so it is removed here each time.
  gtk_text_buffer_delete_mark(buffer, kept);
}

void mirror_window::on_key_down(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if ((key == WXK_F6 || key == WXK_ESCAPE) && event.GetModifiers() == wxMOD_NONE) {
    if (leave_) leave_();
    return;
  }
  // Every other key, the arrows included, goes on to the control's own handling.
  event.Skip();
}
