/*
 * Moves text to and from the system clipboard through wxWidgets, running it through
 * transliterate_into in both directions. Opening the clipboard is retried, and toolkit log
 * messages are silenced while it is used.
 */
#include "client/display/clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <vector>

#include "core/log.h"
#include "core/transliterate.h"

namespace {

constexpr int fold_bytes = 500000;
constexpr int open_attempts = 300;
constexpr int attempt_pause_ms = 10;

std::string fold(const char* utf8) {
  std::vector<char> folded(fold_bytes);
  int n = transliterate_into(utf8 ? utf8 : "", folded.data(), fold_bytes);
  // The fold writes into a fold_bytes buffer, and a negative count from transliterate_into yields
  // an empty string.
  return std::string(folded.data(), size_t(n > 0 ? n : 0));
}

bool open_clipboard() {
  // Up to 300 tries with 10 ms pauses, so about three seconds of waiting before the callers give
  // up with 0.
  for (int attempt = 0; attempt < open_attempts; ++attempt) {
    if (wxTheClipboard->Open()) return true;
    wxMilliSleep(attempt_pause_ms);
  }
  return false;
}

}  // namespace

int set_clipboard_data(const char* text) {
  const std::string folded = fold(text);
  // The toolkit reports clipboard trouble in message boxes of its own; we log it instead.
  wxLogNull quiet;
  if (!open_clipboard()) {
    if (debug_level > 1) log_printf("Error in set_clipboard_data(), unable to open clipboard.\n");
    return 0;
  }
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromAscii(folded.c_str())));
  wxTheClipboard->Close();
  return 1;
}

int get_clipboard_data(std::string& text) {
  text.clear();
  wxLogNull quiet;
  if (!open_clipboard()) {
    if (debug_level > 1) log_printf("Error in get_clipboard_data(), unable to open clipboard.\n");
    return 0;
  }
  int ok = 0;
  // Only Unicode text is read. Any other format leaves text empty and returns 0, and the clipboard
  // is closed either way.
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) {
      text = fold(data.GetText().utf8_str().data());
      ok = 1;
    }
  }
  wxTheClipboard->Close();
  return ok;
}
