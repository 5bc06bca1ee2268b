// The modal dialogs behind the menus: saving the scrollback as a log, and choosing the text and
// button fonts.
#include <wx/filedlg.h>
#include <wx/fontdlg.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <map>
#include <string>

#include "client/config/tconfig.h"
#include "client/display/log_export.h"
#include "client/drawing/wx_fonts.h"
#include "client/shell/main_window.h"
#include "client/widget_base/fonts.h"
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

namespace {

#ifdef __WXGTK__
// wx 3.2 passes no restriction on to GTK's font chooser, so the filter is set on the chooser
// itself. The GTK and Pango functions are looked up in the running process (the toolkit is already
// loaded), which keeps GTK's headers out of the build; without them the dialog lists every face
// and set_text_font still refuses a proportional one. A family counts as fixed-pitch by the same
// measurement as everywhere else in the client, not by Pango's mark, which Noto Sans Mono lacks.
using family_name_fn = const char* (*)(void* family);
using font_filter_fn = int (*)(const void* family, const void* face, void* data);
using set_filter_fn = void (*)(void* chooser, font_filter_fn filter, void* data, void (*destroy)(void*));

// What the filter needs while its dialog is open. The chooser asks about every family on the
// machine, and more than once, so each family is measured once per dialog.
struct fixed_pitch_filter {
  family_name_fn family_name = nullptr;
  std::map<std::string, bool> fixed;
};

int fixed_pitch_only(const void* family, const void*, void* data) {
  auto& filter = *static_cast<fixed_pitch_filter*>(data);
  const char* name = family ? filter.family_name(const_cast<void*>(family)) : nullptr;
  if (!name) return 0;
  auto known = filter.fixed.find(name);
  if (known == filter.fixed.end()) known = filter.fixed.emplace(name, !usable_face(name, true).empty()).first;
  return known->second;
}

// filter outlives the dialog.
void offer_fixed_pitch_faces_only(wxFontDialog& dialog, fixed_pitch_filter& filter) {
  auto set_filter = reinterpret_cast<set_filter_fn>(dlsym(RTLD_DEFAULT, "gtk_font_chooser_set_filter_func"));
  filter.family_name = reinterpret_cast<family_name_fn>(dlsym(RTLD_DEFAULT, "pango_font_family_get_name"));
  if (set_filter && filter.family_name && dialog.GetHandle()) {
    set_filter(dialog.GetHandle(), fixed_pitch_only, &filter, nullptr);
  }
}
#else
struct fixed_pitch_filter {};
void offer_fixed_pitch_faces_only(wxFontDialog&, fixed_pitch_filter&) {}
#endif

}  // namespace

// The client draws its text from glyphs rendered from the chosen face and size; the face's
// description is kept in the configuration as the user chose it. The text font offers only
// fixed-pitch faces: the scrollback lays out columns and selections in equal cells.
void krel_mw::font_dialog(bool button) {
  widget_look& look = this->look();
  const krel_font& current = button ? look.button_font() : look.text_font();
  wxFontData data;
  data.SetInitialFont(native_font(current.face, current.point_size));
  if (!button) data.RestrictSelection(wxFONTRESTRICT_FIXEDPITCH);
  fixed_pitch_filter filter;
  wxFontDialog dialog(this, data);
  if (!button) offer_fixed_pitch_faces_only(dialog, filter);
  if (dialog.ShowModal() != wxID_OK) return;
  wxFont chosen = dialog.GetFontData().GetChosenFont();
  if (!chosen.IsOk()) return;
  int points = chosen.GetPointSize();
  const std::string face = chosen.GetFaceName().ToStdString(wxConvUTF8);
  krel_font_choice choice{chosen.GetNativeFontInfoDesc().ToStdString(wxConvUTF8), points};
  TConfig& config = this->config();
  if (button) {
    set_button_font(look, face, points);
    config.set_button_font(choice);
  } else {
    // A proportional face that got through anyway leaves the fixed-pitch family in use.
    set_text_font(look, face, points);
    if (krel_main_ansi_display* out = main_output_window()) out->follow_view();
    config.set_font(choice);
  }
  if (debug_level > 1) {
    const krel_font& now = button ? look.button_font() : look.text_font();
    log_printf("krel_mw::font_dialog() - %s font '%s' %d points.\n", button ? "button" : "text",
               now.face.empty() ? "(fixed-pitch family)" : now.face.c_str(), now.point_size);
  }
  layout_pending_ = true;
}
