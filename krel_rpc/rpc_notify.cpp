/*
 * Formats printf-style notices into a 1024-byte stack buffer and passes them to
 * library_code_notify with their category and subsystem. Text that would not fit is formatted
 * again into a heap buffer of exactly the needed size, and preformatted strings go straight
 * through.
 */
#include "krel_rpc/rpc_notify.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/log.h"

void krel_rpc_notify(int categories, int subsystem, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  int needed = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted to write, so a 1500-character notice gives needed 1500
  // and a second pass into 1501 bytes. The argument list is restarted because the first pass
  // consumed it.
  if (needed >= static_cast<int>(sizeof text)) {
    // Peer-supplied names can be long; keep the whole notice rather than cut it.
    std::vector<char> big(static_cast<size_t>(needed) + 1);
    va_start(args, format);
    vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    library_code_notify(big.data(), categories, subsystem);
    return;
  }
  library_code_notify(text, categories, subsystem);
}

void krel_rpc_notify_text(int categories, int subsystem, const std::string& text) {
  library_code_notify(text.c_str(), categories, subsystem);
}
