// Attaches the main output window (the scrollback that fills the main window) to the shell's hooks.
#pragma once

class krel_main_ansi_display;

// Sets the hook entries the main output window serves; call before the main window is created.
void install_main_output_hooks();
// The main window's scrollback, or null before the main window built it.
krel_main_ansi_display* main_output_window();
// Re-reads the display settings from the current character configuration and applies what
// changed: palette ("font_colors_setting"), button theme ("current_theme"), text and button font
// sizes, "compact_mode", "mw_scrollbar_enable", "colorflash_enable", "button_tooltips",
// "url_hotlinking".
// The configuration observer calls it when one of these keys changes.
void apply_display_settings_from_config();
