// What each of the shell's menu entries does: connection, display preferences through the
// configuration setters, themes, fonts, web pages and help. The check marks follow from the
// setters, which call back into setting_changed; a handler never sets a mark of its own.
#include <wx/menu.h>

#include "client/commands/control_commands.h"
#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/connection/main_window_connection.h"
#include "client/display/palettes.h"
#include "client/shell/client_context.h"
#include "client/shell/command_line_part.h"
#include "client/shell/connection_part.h"
#include "client/shell/main_output_part.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_command_shell.h"
#include "client/shell/menu_bar.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// Marks the pages requested from inside the client.
constexpr const char* client_query = "?from=client";

// One Online Info or Maps entry: id is its menu identifier, path follows the host and port,
// with_query adds client_query, and message goes to the main output once the page is requested.
struct web_page {
  int id;
  bool information_server;
  const char* path;
  bool with_query;
  const char* message;
};

// The game's information pages live on the same web host, under their own paths.
constexpr web_page web_pages[] = {
    {80, false, "/", true, "Opening the main Brindlemark web page in your browser..."},
    {81, false, "/forum", false, "Opening the Brindlemark Player Forums in your browser..."},
    {82, false, "/guides", true, "Opening the Brindlemark Player Guides page in your browser..."},
    {83, true, "/help", false, "Opening the help page search engine in your browser..."},
    {84, false, "/maps", true, "Opening the Brindlemark Maps page in your web browser..."},
    {85, true, "/shops", false, "Opening the Brindlemark Stores and Shops page in your web browser..."},
    {86, true, "/spells", false, "Opening the Brindlemark Spells and Skills page in your web browser..."},
    {87, false, "/quests", true, "Opening the Brindlemark Quest Guides in your web browser..."},
    {88, true, "/areas", false, "Opening the Brindlemark Area list in your web browser..."},
    {89, true, "/rules", false, "Opening the Brindlemark Rules in your web browser..."},
    {90, true, "/commands", false, "Opening the Brindlemark Command list in your web browser..."},
    {91, true, "/socials", false, "Opening the Brindlemark Social list in your web browser..."},
    {92, true, "/faq", false, "Opening the Brindlemark FAQ in your web browser..."},
    {93, true, "/changes", false, "Opening the Brindlemark Changelog in your web browser..."},
};

}  // namespace

// False while the connection part has not been created.
bool krel_mw::is_connected() { return parts_.connection && parts_.connection->is_connected(); }

// Does nothing when the main output window is absent, so the handlers can call it at any time.
void krel_mw::show_message_block(const char* text) {
  if (krel_main_ansi_display* out = main_output_window()) write_message_block(*out, text);
}

// Routing order matters: check entries, then the colour and style ranges, then the web range, then
// the switch. Each range spans exactly its value table (9, 9 and 6 identifiers), so id minus the
// first is a valid index; for example id 47 sets theme_values[1], which is 40.
void krel_mw::OnMenu(wxCommandEvent& event) {
  const int id = event.GetId();
  if (debug_level > 2) log_printf("krel_mw::OnMenu() - menu id %d.\n", id);
  TConfig& config = this->config();
  const char* element = element_for_check_entry(id);
  if (element) {
    // Any nonzero value turns into 0 and 0 into 1, so a stored 2 becomes 0.
    config.set(element, config.get(element) ? 0 : 1);
    return;
  }
  if (id >= menu_id::button_colour_first && id <= menu_id::button_colour_last) {
    config.set_current_theme(theme_values[id - menu_id::button_colour_first]);
    return;
  }
  if (id >= menu_id::background_colour_first && id <= menu_id::background_colour_last) {
    config.set_current_background_theme(theme_values[id - menu_id::background_colour_first]);
    return;
  }
  if (id >= menu_id::background_style_first && id <= menu_id::background_style_last) {
    config.set_theme_bg_setting(background_style_values[id - menu_id::background_style_first]);
    return;
  }
  // Both the Maps entry and the Online Info copy of 84 arrive here.
  if (id >= menu_id::web_first && id <= menu_id::web_last) {
    open_web_page(id);
    return;
  }
  switch (id) {
    case menu_id::connect: menu_connect(); break;
    case menu_id::disconnect: menu_disconnect(); break;
    case menu_id::save_logfile: save_logfile_dialog(); break;
    case menu_id::save_and_quit: menu_save_and_quit(); break;
    case menu_id::exit_program: verify_program_exit(); break;
    case menu_id::clear_scrollback:
      // The message is written after both clears, so it is the first thing in the emptied
      // scrollback.
      if (krel_main_ansi_display* out = main_output_window()) out->clear_all();
      command_shell_->clear_channel_displays();
      show_message_block("Scrollback cleared.");
      break;
    case menu_id::layout_embedded: config.set_current_layout(0); break;
    case menu_id::layout_left_top: config.set_current_layout(1); break;
    case menu_id::layout_left_bottom: config.set_current_layout(2); break;
    // Toggled through the character configuration setter, like the check entries.
    case menu_id::system_audio: config.set_system_audio(config.get_system_audio() ? 0 : 1); break;
    case menu_id::session_log: {
      krel_client_system_config& system = context_.system;
      system.set_session_log(system.get_session_log() ? 0 : 1);
      // A live connection is told of the new switch right away.
      if (parts_.connection && parts_.connection->connection()) parts_.connection->connection()->session_log_setting_changed();
      show_message_block(system.get_session_log() ? "Session log on: each connection's text is kept in the logs folder."
                                                  : "Session log off.");
      // The system switches are marked only by sync_menu_marks, so the whole bar is re-marked
      // here.
      settings_.sync_menu_marks();
      break;
    }
    case menu_id::auto_reconnect: {
      krel_client_system_config& system = context_.system;
      system.set_auto_reconnect(system.get_auto_reconnect() ? 0 : 1);
      // Turning it off cancels a reconnect already pending; turning it on starts none.
      if (!system.get_auto_reconnect() && parts_.connection && parts_.connection->connection()) {
        parts_.connection->connection()->cancel_reconnect();
      }
      show_message_block(system.get_auto_reconnect() ? "Automatic reconnect on." : "Automatic reconnect off.");
      settings_.sync_menu_marks();
      break;
    }
    case menu_id::default_preferences: config.reset_character_config(); break;
    // Three setters, each reporting its own change, so the three radio groups are re-marked one at
    // a time.
    case menu_id::default_colours:
      config.set_current_theme(1);
      config.set_current_background_theme(2);
      config.set_theme_bg_setting(3);
      break;
    case menu_id::font_colours_default:
    case menu_id::font_colours_zmud:
    case menu_id::font_colours_gmud:
    case menu_id::font_colours_bright: {
      // Indexed by id minus font_colours_default in menu order; for example ZMud, id 63, gives
      // mode 2, the inverse of radio_entry_for.
      static const int modes[] = {0, 2, 3, 1};
      int mode = modes[id - menu_id::font_colours_default];
      config.set_font_colors_setting(mode);
      krel_string_buffer text("Future text will now use ");
      text.append(palette_mode_name(mode)).append(" ansi colors.");
      show_message_block(text.text());
      break;
    }
    // Both size steps go through step_text_font, which keeps the lower bound.
    case menu_id::bigger_font: step_text_font(1); break;
    case menu_id::smaller_font: step_text_font(-1); break;
    case menu_id::change_font: font_dialog(false); break;
    case menu_id::change_button_font: font_dialog(true); break;
    // commands_ may be null, and then keyboard help and About do nothing.
    case menu_id::keyboard_help:
      if (commands_) commands_->show_keyboard_help();
      break;
    case menu_id::basic_help:
    case menu_id::more_help: menu_help(id); break;
    case menu_id::about:
      if (commands_) commands_->show_version();
      break;
    default:
      if (debug_level > 1) log_printf("Warning in krel_mw::OnMenu(), no handler for menu id %d?\n", id);
  }
}

// When not connected, connecting goes through the same command processing as a typed connect;
// either way the output is refreshed.
void krel_mw::menu_connect() {
  krel_main_ansi_display* out = main_output_window();
  if (is_connected()) {
    if (out) {
      out->follow_view();
      out->reset_colors();
      out->write_text("\n");
      out->write_text("\nYou are already connected to the server.\n");
    }
  } else {
    process_command_line("connect", 0);
  }
  if (out) out->refresh_display();
}

void krel_mw::menu_disconnect() {
  krel_main_ansi_display* out = main_output_window();
  if (is_connected()) {
    // A confirmation is asked for only while creating a character or playing, with its own dialog
    // for each; in any other connected state the disconnect happens at once.
    if (dispatch_.play_state() == ::play_state::creating_character || dispatch_.play_state() == ::play_state::playing) {
      if (debug_level > 1) log_printf("krel_mw::verify_disconnect\n");
      if (dispatch_.play_state() == ::play_state::creating_character) dialogs_.newbie_disconnect->show_centred(*this);
      else dialogs_.disconnect->show_centred(*this);
    } else {
      process_command_line("//disconnect", 0);
    }
  } else if (out) {
    out->follow_view();
    out->reset_colors();
    out->write_text("\n");
    out->write_text("\nYou are not connected to the server.\n");
  }
  if (out) out->refresh_display();
}

void krel_mw::menu_save_and_quit() {
  if (debug_level > 1) log_printf("krel_mw::menu_file_save_and_quit()\n");
  // The same two play states get their own confirmations; otherwise the client shuts down at once.
  if (is_connected() && dispatch_.play_state() == ::play_state::creating_character) {
    dialogs_.newbie_quit->show_centred(*this);
  } else if (is_connected() && dispatch_.play_state() == ::play_state::playing) {
    dialogs_.save_quit->show_centred(*this);
  } else {
    system_shutdown_handler();
  }
}

void krel_mw::step_text_font(int delta) {
  // Shrinking stops below 4 points: size 3 with delta -1 returns, while size 4 may still step
  // down. Growing is never refused, and the command line part does the stepping.
  if (delta < 0 && look().text_font().point_size < 4) return;
  parts_.command_line->step_text_font(delta);
}

// Only while playing does the server answer: basic help sends help and more help sends help me.
// Otherwise a framed notice is written, worded by whether a connection exists.
void krel_mw::menu_help(int id) {
  if (is_connected() && dispatch_.play_state() == ::play_state::playing) {
    process_command_line(id == menu_id::basic_help ? "help" : "help me", 0);
    return;
  }
  krel_main_ansi_display* out = main_output_window();
  if (!out) return;
  out->follow_view();
  out->reset_colors();
  out->write_text("\n");
  // Written twice, above and below the notice, to frame it.
  auto banner = [out] {
    out->write_text("\n");
    out->set_ansi_codes(1, 0x33);
    out->write_text("\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
    out->set_ansi_codes(0, 0x37);
    out->write_text("\n");
  };
  banner();
  out->write_text(is_connected() ? "\nSorry, but in-game help isn't available until after you have logged in."
                                 : "\nYou must be connected to the server to view the in-game help.");
  out->write_text("\n(The on-line help is the same, you could try there instead.)");
  banner();
  out->refresh_display();
}

void krel_mw::open_web_page(int id) {
  for (const web_page& page : web_pages) {
    if (page.id != id) continue;
    const krel_client_system_config& system = context_.system;
    krel_string_buffer url("http://");
    url.append(system.effective_web_host());
    if (system.effective_web_port() != 80) url.appendf(":%d", system.effective_web_port());
    url.append(page.path);
    if (page.with_query) url.append(client_query);
    open_url(url.text());
    show_message_block(page.message);
    return;
  }
}
