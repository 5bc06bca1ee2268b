// The modal dialogs behind the menus: saving the scrollback as a log, and choosing the text and
// button fonts.
#include <wx/filedlg.h>
#include <wx/fontdlg.h>

#include <string>

#include "client/config/tconfig.h"
#include "client/display/log_export.h"
#include "client/shell/main_window.h"
#include "client/widgets/fonts.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/transliterate.h"

void krel_mw::save_logfile_dialog() {
  wxFileDialog dialog(this, "Save Logfile", "", "", "Save as HTML|*.html|Save as Plain Text|*.txt",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  krel_main_ansi_display* out = main_output_window();
  if (!out) return;
  // The filter chosen decides the kind of log, whatever the file name ends with.
  bool plain = dialog.GetFilterIndex() == 1;
  // The file is opened by its real name; what the scrollback shows is the name as game text.
  std::string path = dialog.GetPath().ToStdString(wxConvUTF8);
  krel_string_buffer shown;
  transliterate_append(path.c_str(), shown);
  std::string error;
  if (save_log_file(path.c_str(), plain ? log_format::plain : log_format::html, out->interpreter(), &error)) {
    out->write_text(plain ? "\n\nPlain text log saved to file '" : "\n\nHTML log saved to file '");
    out->write_text(shown.text());
    out->write_text("'.\n\n");
  } else {
    if (debug_level > 0) log_printf("Error in krel_mw::save_logfile_dialog() - %s.\n", error.c_str());
    out->write_text("\n\nError - unable to open file '");
    out->write_text(shown.text());
    out->write_text("'.\nLogfile was not saved!\n\n");
  }
  out->refresh_display();
}

// The client draws its text from glyphs rendered from a fixed-pitch font of the chosen size; the
// face's description is kept in the configuration as the user chose it.
void krel_mw::font_dialog(bool button) {
  krel_font& current = button ? button_font() : text_font();
  wxFontData data;
  data.SetInitialFont(wxFont(wxFontInfo(current.point_size).Family(wxFONTFAMILY_TELETYPE)));
  wxFontDialog dialog(this, data);
  if (dialog.ShowModal() != wxID_OK) return;
  wxFont chosen = dialog.GetFontData().GetChosenFont();
  if (!chosen.IsOk()) return;
  int points = chosen.GetPointSize();
  krel_font_choice choice{chosen.GetNativeFontInfoDesc().ToStdString(wxConvUTF8), points};
  TConfig& config = TConfig::instance();
  if (button) {
    set_button_font_size(points);
    config.set_button_font(choice);
  } else {
    set_text_font_size(points);
    if (krel_main_ansi_display* out = main_output_window()) out->follow_view();
    config.set_font(choice);
  }
  layout_pending_ = true;
}
