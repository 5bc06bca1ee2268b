// The longer blocks of the control commands: help screens, version, history and the debug log
// status and file change.
#include <cstdio>

#include "client/commands/control_commands.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// The rule drawn above and below the keyboard help and version blocks.
constexpr const char* rule_line = "\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

// Written line by line in this order by show_help_screen. Each entry carries its own leading
// newline.
constexpr const char* help_screen_lines[] = {
    "\nTavik Control Commands -------------------------------",
    "\n//commands               - this help screen",
    "\n//help                   - show keyboard shortcuts",
    "\n//version                - show client/server versions",
    "\n//break                  - send TTY *break*",
    "\n//history                - show recent client history",
    "\n//lag                    - check recent connection lag",
    "\n//linewrap               - toggle main window linewrap",
    "\n//suspend                - toggle main window suspend/resume",
    "\n//debug                  - display/change debug level",
    "\n//debugfile              - change name of debug file",
    "\n//cclear                 - quick clear of channel windows",
    "\n//clear                  - quick clear of all backscroll",
    "\n//quit                   - quick program exit",
    "\n//disconnect             - quick disconnect",
    "\n//reload                 - run the scripts folder again",
    "\n//scripts                - list scripts, aliases, triggers, errors",
    "\n//lua <code>             - run one line of Lua",
    "\n",
    "\nCommands Used While Disconnected -----------------------",
    "\nconnect <port>           - connect on a specified port",
    "\nquit                     - quick program exit",
};

// The fixed part of the keyboard help; the F-key line and the history line are added after it by
// show_keyboard_help.
constexpr const char* keyboard_help_lines[] = {
    "\nKeyboard controls you can use with this client:",
    "\n",
    "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)",
    "\nEscape            - erase current line",
    "\nControl D         - (break) erase current line and stop all aliases",
    "\nControl \\         - (abort) erase current line and stop all aliases",
    "\nControl K         - erase/kill current line",
    "\nControl M         - toggle automap window",
    "\nControl P         - toggle hitpoint display bar",
    "\nControl S         - freeze screen scrolling",
    "\nControl Z         - freeze screen scrolling",
    "\nControl Q         - unfreeze screen scrolling",
    "\nControl -         - decrease font size",
    "\nControl +         - increase font size",
    "\nControl [         - decrease automap size",
    "\nControl ]         - increase automap size",
    "\nControl {         - decrease input window size",
    "\nControl }         - increase input window size",
    "\nControl 1-9       - quick open/close of popup windows",
    "\nControl-Shift 1-9 - quick enable/disable of various features",
};

// These are passed to set_ansi_codes as the attribute and the colour: bright yellow for rules,
// normal white for text.
constexpr int bright = 1;
constexpr int normal = 0;
constexpr int yellow = 0x33;
constexpr int white = 0x37;

}  // namespace

// Unlike the other blocks, this one does not call block_start and does not follow the view;
// run_control_command refreshes the display after it.
void control_commands::show_help_screen() {
  output_.reset_colors();
  write("\n");
  for (const char* line : help_screen_lines) write(line);
  write("\n");
}

void control_commands::show_keyboard_help() {
  block_start();
  write("\n");
  output_.set_ansi_codes(bright, yellow);
  write(rule_line);
  output_.set_ansi_codes(normal, white);
  for (const char* line : keyboard_help_lines) write(line);
  // The F-key aliases are listed only while playing.
  if (shell_.play_state() == play_state::playing) write("\nF1-F12            - trigger aliases 'f01' through 'f12'");
  write("\nUp/Down           - look through previous commands");
  output_.set_ansi_codes(bright, yellow);
  write(rule_line);
  output_.set_ansi_codes(normal, white);
  write("\n");
}

// run_control_command returns without refreshing after this block, so the block calls
// refresh_display itself at its end.
void control_commands::show_version() {
  block_start();
  write("\n");
  output_.set_ansi_codes(bright, yellow);
  write(rule_line);
  output_.set_ansi_codes(normal, white);
  write("\nBrindlemark Client Version: ");
  write(client_version_text);
  // The launcher line is left out when no launcher version is given; a null directory prints as an
  // empty value.
  const char* launcher = shell_.launcher_version();
  if (launcher && *launcher) {
    write("\nLauncher Version:          ");
    write(launcher);
  }
  write("\nClient config directory:   ");
  const char* directory = shell_.config_directory();
  write(directory ? directory : "");
  write("\n");
  output_.set_ansi_codes(bright, yellow);
  write(rule_line);
  output_.set_ansi_codes(normal, white);
  write("\n");
  // Only the request is sent here; the server's reply arrives later as ordinary server output.
  if (connection_.is_connected() && shell_.play_state() == play_state::playing) {
    connection_.send("version -server");
  } else {
    write("\nUnable to retrieve server version.");
  }
  output_.refresh_display();
}

void control_commands::show_history() {
  block_start();
  write("\nRecent Command History:");
  // Indices 20 down to 2 are labelled one less, 19 down to 1; index 1 is never shown. A missing
  // entry is skipped and its number simply does not appear.
  for (int n = 20; n >= 2; --n) {
    const char* entry = shell_.history_entry(n);
    if (!entry) continue;
    char number[16];
    std::snprintf(number, sizeof number, "\n%2d - ", n - 1);
    write(number);
    write(entry);
  }
  write("\n");
}

// The level and file name are shown only while the log is open. Otherwise the name that failed to
// open is shown.
void control_commands::show_debug_status() {
  write("\n");
  const char* name = logfile_name();
  if (logfile_is_open()) {
    char line[64];
    std::snprintf(line, sizeof line, "The current debug level is:     %d\n", debug_level);
    write(line);
    write("The current debug filename is:  ");
    write(name ? name : "");
  } else {
    write("\n");
    write("Debug logging is currently DISABLED - unable to open debug file.\n");
    write("The failed filename is:  ");
    write(name ? name : "");
    write("\n");
  }
  write("\n");
}

// A null name only shows the status and the usage line; the current log is not touched.
void control_commands::change_debug_file(const char* name) {
  if (!name) {
    show_debug_status();
    write("\n");
    write("You must give a filename to change the debug file.\n");
    write("\n");
    return;
  }
  // The old name is copied into a buffer of its own before the close, so it is still at hand for
  // reopening if the new name fails.
  krel_string_buffer previous;
  if (const char* current = logfile_name()) previous.append(current);
  if (logfile_is_open()) close_logfile();
  write("\n");
  // First the new name is tried. If it fails and there was no old name, the log stays closed.
  // Otherwise the old name is reopened, and if that also fails the log is left closed.
  if (open_logfile(name)) {
    write("Debug logfile changed.\n");
  } else if (previous.empty()) {
    write("Unable to open logfile.  Please try again with a different name/path.\n");
  } else if (open_logfile(previous.text())) {
    write("Unable to open new logfile, old logfile not changed.\n");
  } else {
    write("Unable to open new logfile, and could not re-open old logfile.  No logfile currently set.\n");
  }
  write("\n");
}
