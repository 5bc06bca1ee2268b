// Saving the main scrollback: everything the display recorded since the last clear, as an HTML
// page that keeps the colours or as plain text. The data comes from the stored runs, not from the
// screen, so the log is complete however the view was wrapped or scrolled.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

class krel_ansi_interpreter;

// The style class of a run: its colour code and brightness, never its RGB value ("bogus" for a
// code outside the palette).
const char* render_get_html_color(int color_code, int attribute_flags);

// Both record the run still being collected first, write lines ending in a single LF and leave
// the file open. They return false when a write failed.
bool write_plain_log(std::FILE* file, krel_ansi_interpreter& display);
bool write_html_log(std::FILE* file, krel_ansi_interpreter& display);
// The page with a given time in its title.
bool write_html_log(std::FILE* file, krel_ansi_interpreter& display, std::time_t when);

enum class log_format { html, plain };

// Writes the log to a temporary file beside path and renames it over path, so a failed save
// never leaves half a log over an older file. Returns 1, or 0 with the reason in error.
int save_log_file(const char* path, log_format format, krel_ansi_interpreter& display, std::string* error);
