/*
 * Handles each line the player types and each line the server asks the client to send.
 * process_command_line runs aliases through scripts_, except for "//" commands and hidden input.
 * Each resulting line goes to process_expanded_line, which echoes it and then tries the client's
 * own commands. If none matches, the line is sent when connected, or tried as a disconnected-only
 * word when not. Server-defined lines skip aliases and client commands and are only sent.
 * suspended_ and linewrap_ are toggled by their commands and kept between lines.
 */
#include "client/commands/control_commands.h"

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "core/log.h"
#include "core/text_utils.h"

namespace {

constexpr int bright = 1;
constexpr int yellow = 0x33;
constexpr int white = 0x37;
// The game server's TLS text port; "sconnect" without a port number connects here too.
constexpr int text_port = 3102;

// Plain decimal conversion: leading digits after an optional sign, 0 for anything else.
int plain_decimal(const char* text) {
  // strtol reads leading digits only: "12abc" gives 12 and "abc" gives 0; results beyond int are
  // clamped to INT_MAX or INT_MIN.
  if (!text) return 0;
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The first word is the text up to the first blank; a line that opens with a blank has an empty
// first word, which matches nothing.
bool starts_with_word(const char* text) { return *text && !is_word_separator(*text); }

// A line with an empty first word never matches; otherwise matching is left to abbrev_match with
// the given minimum length.
bool abbreviates(const char* text, const char* command, int minimum) {
  return starts_with_word(text) && abbrev_match(text, command, minimum) > 0;
}

bool abbreviates_one_of(const char* text, const char* commands, int minimum) {
  return starts_with_word(text) && abbrev_match_list(text, commands, minimum) >= 0;
}

bool is_exactly(const char* text, const char* command) {
  return starts_with_word(text) && word_equal(text, command);
}

// "//echo   hi there" gives "hi there"; a line with nothing after its first word gives null rather
// than an empty string.
const char* argument_of(const char* text) {
  const char* rest = text;
  while (*rest && !is_word_separator(*rest)) ++rest;
  while (*rest && is_word_separator(*rest)) ++rest;
  return *rest ? rest : nullptr;
}

}  // namespace

// Every block and echo in this class goes through here, so the debug trace covers all client
// output to the main window.
void control_commands::write(const char* text) {
  // The trace lets a reader of the debug log see what the player saw; a line typed in hidden mode
  // that runs a command is not traced.
  if (debug_level > 2 && !shell_.input_is_hidden()) log_printf("process_command_line() output '%s'\n", text);
  output_.write_text(text);
}

void control_commands::process_command_line(const char* text, int echo) {
  if (!text) text = "";
  // The client's own commands never reach the aliases, so "//reload" always gets through to
  // scripts whose alias swallows every line; nor does a password the server asked for hidden.
  if (scripts_ && !(text[0] == '/' && text[1] == '/') && !shell_.input_is_hidden()) {
    // Each expanded command is handled with the same echo flag; an empty expansion does nothing at
    // all, not even echo.
    for (const std::string& command : scripts_->expand_typed_line(text)) process_expanded_line(command.c_str(), echo);
    return;
  }
  process_expanded_line(text, echo);
}

void control_commands::process_expanded_line(const char* text, int echo) {
  if (!text) text = "";
  // A line typed in hidden mode is never echoed, so a password never reaches the window.
  if (echo == 1 && !shell_.input_is_hidden()) echo_line(text);
  const char* argument = argument_of(text);
  if (run_control_command(text, argument)) return;
  if (connection_.is_connected()) {
    connection_.send(text);
    return;
  }
  // Reached only while disconnected, so words such as connect and quit act only then; other text
  // is dropped.
  run_disconnected_word(text, argument);
}

void control_commands::process_server_defined_line(const char* text, int echo) {
  if (!text) text = "";
  // Server-given text may never run a client command such as //quit or //debugfilename.
  if (text[0] == '/' && text[1] == '/') {
    if (debug_level > 0) log_printf("Warning in process_server_defined_line(), refused client command '%s'.\n", text);
    return;
  }
  if (!connection_.is_connected()) {
    if (debug_level > 0) log_printf("Warning in process_server_defined_line(), not connected, refused '%s'.\n", text);
    return;
  }
  if (echo == 1 && !shell_.input_is_hidden()) echo_line(text);
  connection_.send(text);
}

void control_commands::echo_line(const char* text) {
  // The separator rule is drawn only when the setting is on and the line is not empty. The
  // listener hears the line only while local echo is on.
  bool separate = shell_.cmd_separator() && *text;
  output_.reset_colors();
  if (shell_.local_echo()) {
    write("\n");
    if (separate) write("\n");
    output_.set_ansi_codes(bright, yellow);
    write(">");
    output_.reset_colors();
    write(text);
    output_.set_ansi_codes(bright, yellow);
    write("<");
    if (echo_listener_) echo_listener_(text);
  }
  if (separate) {
    output_.set_ansi_codes(bright, white);
    write("\n-------------------------------------------------------------------------");
  }
  output_.reset_colors();
  output_.refresh_display();
}

// Tried in this order; the order and the minimum lengths decide what an abbreviation reaches.
bool control_commands::run_control_command(const char* text, const char* argument) {
  // The first match wins, so a command checked earlier takes an abbreviation that could also begin
  // a later one.
  if (abbreviates(text, "//commands", 3)) {
    show_help_screen();
  } else if (abbreviates_one_of(text, "//suspend //resume", 3)) {
    suspended_ = !suspended_;
    output_.reset_colors();
    write("\n");
    if (suspended_) {
      write("\nUpdates suspended.");
      output_.suspend_updates();
    } else {
      write("\nUpdates resumed.");
      output_.resume_updates();
    }
    write("\n");
  } else if (abbreviates(text, "//linewrap", 3)) {
    linewrap_ = !linewrap_;
    output_.set_linewrap(linewrap_ ? 1 : 0);
    output_.reset_colors();
    write("\n");
    write(linewrap_ ? "\nLine wrap enabled." : "\nLine wrap disabled.");
    write("\n");
  } else if (abbreviates(text, "//help", 3)) {
    show_keyboard_help();
  } else if (abbreviates(text, "//version", 3)) {
    // These branches return before the shared refresh_display at the end, either because they
    // refresh by themselves or because they need no refresh.
    show_version();
    return true;  // the block refreshes by itself
  } else if (abbreviates(text, "//break", 3)) {
    // Sends the byte 0x03 (Control-C) and scrolls the view back to follow new output.
    connection_.send("\x03");
    output_.follow_view();
    return true;
  } else if (abbreviates(text, "//history", 3)) {
    show_history();
    return true;
  } else if (abbreviates(text, "//quit", 6) || abbreviates(text, "//exit", 6)) {
    connection_.program_leaving();
    shell_.system_shutdown_handler();
  } else if (abbreviates(text, "//disconnect", 6)) {
    connection_.disconnect_by_user("Disconnecting.");
  } else if (abbreviates(text, "//clear", 4)) {
    output_.clear_all();
  } else if (abbreviates(text, "//chanclear", 4) || abbreviates(text, "//cclear", 4)) {
    shell_.clear_channel_displays();
  } else if (abbreviates(text, "//lag", 3) || abbreviates(text, "//ping", 3)) {
    connection_.show_lag();
  } else if (abbreviates(text, "//echo", 3)) {
    write("\n");
    if (argument) write(argument);
  } else if (abbreviates(text, "//debuglevel", 5)) {
    change_debug_level(argument);
    return true;
  } else if (abbreviates(text, "//debugfilename", 8)) {
    change_debug_file(argument);
    return true;
  } else if (is_exactly(text, "//debugfill")) {
    output_.debug_fill();
  } else if (is_exactly(text, "//icons")) {
    // Passed with from_user set to 1, as if the player had sent the tag; an absent argument
    // becomes an empty string.
    shell_.process_tagged_data("icons", argument ? argument : "", 1);
  } else if (is_exactly(text, "//soundtest")) {
    shell_.process_tagged_data("sound", argument ? argument : "", 1);
  } else if (is_exactly(text, "//reload")) {
    if (scripts_) scripts_->reload();
    else write("\nScripts are not running.\n");
  } else if (is_exactly(text, "//scripts")) {
    if (scripts_) scripts_->show_status();
    else write("\nScripts are not running.\n");
  } else if (is_exactly(text, "//lua")) {
    if (!scripts_) write("\nScripts are not running.\n");
    else if (argument) scripts_->run_lua(argument);
    else write("\nSyntax: //lua <code>\n");
  } else if (is_exactly(text, "//colorflash")) {
    if (argument) {
      output_.parse_colorflash(argument);
    } else {
      show_colorflash_syntax();
    }
  } else {
    // false means no client command matched, and the caller sends or tries the line as a
    // disconnected word.
    return false;
  }
  output_.refresh_display();
  return true;
}

void control_commands::run_disconnected_word(const char* text, const char* argument) {
  if (abbreviates_one_of(text, "connect restart start login rpcconnect", 3)) {
    // A missing or non-numeric port gives 0, which the connection takes as its default port.
    connection_.connect_rpc_server(plain_decimal(argument));
  } else if (abbreviates_one_of(text, "ssl sconnect", 3)) {
    int port = -1;
    // The port must parse as a whole number of 0 or more; anything else, or no argument, shows the
    // syntax instead of connecting.
    if (argument && parse_int(argument, &port) && port >= 0) {
      connection_.connect_text_server(port);
    } else {
      show_sconnect_syntax();
    }
  } else if (abbreviates(text, "quit", 3) || abbreviates(text, "exit", 2)) {
    connection_.program_leaving();
    shell_.system_shutdown_handler();
  }
}

void control_commands::show_sconnect_syntax() {
  output_.reset_colors();
  char port_line[64];
  std::snprintf(port_line, sizeof port_line, "\nThe Brindlemark text port is %d.", text_port);
  // port_line is cast because every element of a braced list must have the same type for the
  // range-for to form an initializer_list; char[64] would not match the string literals.
  for (const char* line : {"\n", "\nSyntax:", "\nsconnect <port>", "\n", static_cast<const char*>(port_line), "\n"}) {
    write(line);
  }
  output_.refresh_display();
}

// Unlike the sconnect syntax, this one does not refresh; its caller's refresh_display at the end
// of run_control_command does that.
void control_commands::show_colorflash_syntax() {
  output_.reset_colors();
  for (const char* line :
       {"\n", "\nSyntax", "\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ...",
        "\n", "\nFor example:",
        "\n//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40", "\n"}) {
    write(line);
  }
}

// Scrolls the view back to follow new output and resets colours before a block, so the block
// starts visible on a fresh line.
void control_commands::block_start() {
  output_.follow_view();
  output_.reset_colors();
  write("\n");
}

void control_commands::change_debug_level(const char* argument) {
  if (argument) {
    int old_level = debug_level;
    // Any integer is taken as it is: "//debuglevel 2x" sets 2, and a non-numeric argument sets 0.
    debug_level = plain_decimal(argument);
    char line[96];
    std::snprintf(line, sizeof line, "Debug level changed from %d to %d.\n", old_level, debug_level);
    write("\n");
    write(line);
  } else {
    show_debug_status();
    write("\n");
    write("To change the debug level, you must give a number between 0 and 3.\n");
  }
  write("\n");
}
