/*
 * Writes the recorded runs either as raw bytes or as an HTML page with one span per run, whose
 * class comes from the run's colour code and brightness flags. Each writer commits the pending run
 * first, so the last partial run is included. The stylesheet always uses palette mode 0, whatever
 * the display's own mode. save_log_file writes to a temporary file, flushes and syncs it, closes
 * it and only then renames it over the target.
 */
#include "client/display/log_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "client/display/ansi_interpreter.h"
#include "client/display/palettes.h"
#include "client/display/render_list.h"
#include "core/log.h"

namespace {

// These are bits of attribute_flags; when both are set, bright wins (checked first below).
constexpr int attribute_bright = 4;
constexpr int attribute_dim = 8;

// Class names in the palette's stored order: white, red, yellow, green, cyan, blue, purple, each
// dim, normal and bright; the label is padded so the braces line up as in a hand-written sheet.
const char* const style_classes[21] = {
    ".dwhite  ", ".white   ", ".bwhite  ", ".dred    ", ".red     ", ".bred    ", ".dyellow ",
    ".yellow  ", ".byellow ", ".dgreen  ", ".green   ", ".bgreen  ", ".dcyan   ", ".cyan    ",
    ".bcyan   ", ".dblue   ", ".blue    ", ".bblue   ", ".dpurple ", ".purple  ", ".bpurple ",
};

bool put(std::FILE* file, const char* text) { return std::fputs(text, file) >= 0; }

// Copies each stretch of ordinary bytes in one fwrite and writes an entity for each '<', '>' or
// '&'. For example, "a<b" writes "a", "&lt;", "b". Exactly length bytes are read, so no terminator
// is needed.
bool put_escaped(std::FILE* file, const char* text, int length) {
  const char* run = text;
  for (int i = 0; i < length; ++i) {
    const char* entity = text[i] == '<' ? "&lt;" : text[i] == '>' ? "&gt;" : text[i] == '&' ? "&amp;" : nullptr;
    if (!entity) continue;
    if (std::fwrite(run, 1, size_t(text + i - run), file) != size_t(text + i - run) || !put(file, entity)) return false;
    run = text + i + 1;
  }
  size_t rest = size_t(text + length - run);
  return std::fwrite(run, 1, rest, file) == rest;
}

// ctime_r ends its text with a newline, which is stripped so the title stays on one line. On
// failure the title gets a fixed message instead.
void format_title_time(std::time_t when, char* out, size_t size) {
  char buffer[64];
  if (!ctime_r(&when, buffer)) {
    std::snprintf(out, size, "ctime_s() failed");
    return;
  }
  size_t length = std::strlen(buffer);
  if (length && buffer[length - 1] == '\n') buffer[length - 1] = 0;
  std::snprintf(out, size, "%s", buffer);
}

}  // namespace

// Maps 0 and '1'..'7' to a base colour, with 0 sharing white with '7'. Each row lists bright, dim,
// then normal, so code '1' with flags 8 gives "dred".
const char* render_get_html_color(int color_code, int attribute_flags) {
  static const char* const names[][3] = {
      {"bwhite", "dwhite", "white"},    {"bred", "dred", "red"},       {"bgreen", "dgreen", "green"},
      {"byellow", "dyellow", "yellow"}, {"bblue", "dblue", "blue"},    {"bpurple", "dpurple", "purple"},
      {"bcyan", "dcyan", "cyan"},
  };
  int base;
  switch (color_code) {
    case 0:
    case '7': base = 0; break;
    case '1': base = 1; break;
    case '2': base = 2; break;
    case '3': base = 3; break;
    case '4': base = 4; break;
    case '5': base = 5; break;
    case '6': base = 6; break;
    default:
      // An unknown code gets the class "bogus", which the stylesheet does not define.
      if (debug_level > 1) log_printf("error in render_get_html_color() - bad color '%d'?\n", color_code);
      return "bogus";
  }
  if (attribute_flags & attribute_bright) return names[base][0];
  if (attribute_flags & attribute_dim) return names[base][1];
  return names[base][2];
}

// After the first failed write no more bytes are written, but the iteration still runs to the end.
bool write_plain_log(std::FILE* file, krel_ansi_interpreter& display) {
  display.commit_pending_text();
  bool ok = true;
  display.for_each_recorded([&](const char* text, int length, krel_rgb, int, int) {
    if (ok && std::fwrite(text, 1, size_t(length), file) != size_t(length)) ok = false;
  });
  return ok;
}

bool write_html_log(std::FILE* file, krel_ansi_interpreter& display, std::time_t when) {
  display.commit_pending_text();
  char title_time[64];
  format_title_time(when, title_time, sizeof title_time);
  // The header writes are chained with &&, so the first failure skips the rest.
  bool ok = put(file, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n") &&
            std::fprintf(file, "<html>\n<head>\n<title>Brindlemark Logfile - %s</title>\n", title_time) > 0 &&
            put(file, "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n") &&
            put(file, "<style type=\"text/css\">\n") && put(file, "body     {background-color:#000000}\n");
  // Browsers ignore a colour written as bare hex digits: every class carries its '#'.
  const ansi_palette& palette = palette_for_mode(0);
  // There are 21 classes, seven colours by three intensities, taken from the first 21 palette
  // slots. The default colour's slots 21..23 get no class.
  for (int i = 0; ok && i < 21; ++i) {
    ok = std::fprintf(file, "%s{color:#%06x}\n", style_classes[i], unsigned(palette.colour[i].packed())) > 0;
  }
  ok = ok && put(file, "</style>\n") && put(file, "</head>\n") && put(file, "<body><pre><tt>\n");
  // Runs are not merged: each becomes its own span, even when neighbours share a class.
  display.for_each_recorded([&](const char* text, int length, krel_rgb, int flags, int code) {
    if (!ok) return;
    ok = std::fprintf(file, "<span class=\"%s\">", render_get_html_color(code, flags)) > 0 &&
         put_escaped(file, text, length) && put(file, "</span>");
  });
  return ok && put(file, "\n</tt></pre></body>\n</html>\n");
}

bool write_html_log(std::FILE* file, krel_ansi_interpreter& display) {
  return write_html_log(file, display, std::time(nullptr));
}

int save_log_file(const char* path, log_format format, krel_ansi_interpreter& display, std::string* error) {
  // Every failure returns 0 with the message plus strerror(errno), which is why errno is restored
  // before each call.
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return 0;
  };
  if (!path || !*path) {
    errno = EINVAL;
    return fail("no file name");
  }
  // The temporary file sits in the same folder, so the rename never crosses file systems.
  std::string temp = std::string(path) + ".XXXXXX";
  // mkstemp replaces the XXXXXX inside temp, which then names the created file.
  int fd = mkstemp(temp.data());
  if (fd < 0) return fail("unable to create a file in that folder");
  // mkstemp makes a private file; a saved log gets the mode any new file of the user gets.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    int saved = errno;
    close(fd);
    unlink(temp.c_str());
    errno = saved;
    return fail("unable to open the file");
  }
  bool written = format == log_format::plain ? write_plain_log(file, display) : write_html_log(file, display);
  // errno is captured after each stage. A flush or sync failure replaces the write's errno, and
  // close's errno is used only when the flush succeeded.
  int saved = errno;
  bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  if (!flushed) saved = errno;
  bool closed = std::fclose(file) == 0;
  if (!closed && flushed) saved = errno;
  // Any failed stage removes the temporary file and leaves an existing file at path as it was.
  if (!written || !flushed || !closed) {
    unlink(temp.c_str());
    errno = saved;
    return fail("unable to write the file");
  }
  // On failure the temporary file is removed and rename's errno is kept for the message.
  if (std::rename(temp.c_str(), path) != 0) {
    saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return fail("unable to replace the file");
  }
  return 1;
}
