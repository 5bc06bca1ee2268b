#include "client/shell/app.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/config/config_directory.h"
#include "client/config/launch_options.h"
#include "client/shell/boot_steps.h"
#include "client/shell/client_context.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_parts.h"
#include "client/updater/soundpack_updater.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "net/main_loop.h"

bool krel_gui_app::OnInit() {
  krel_string_buffer reason;
  const std::string directory = krel_client_cd_to_config_directory("Brindlemark", &reason);
  if (directory.empty()) {
    std::printf("Sorry, unable to set up or get access to the configuration/data directory.\n");
    std::printf("Reason:  %s\n", reason.text());
    std::fflush(stdout);
    std::exit(1);
  }
  open_logfile("tavik_log.txt");
  context_ = std::make_unique<client_context>(directory);
  // The parts come first, so the settings they keep in the installation's file are known when it
  // is read.
  main_window_parts parts = make_main_window_parts(*context_);
  for (auto& part : parts.list) part->register_system_settings(context_->system);
  if (!boot_load_system_config(context_->system)) {
    std::printf("Unable to load initial config.  Starting from scratch.\n");
    std::fflush(stdout);
  }
  if (debug_level > 1) log_printf("--------------------------- BOOT START --------------------------\n");
  // The context made its TLS client context; without one no connection could ever be made.
  if (!context_->tls.ok()) {
    if (debug_level > 0) log_printf("Boot failed, SSL startup is broken.\n");
    std::exit(1);
  }
  // No pictures to decode: the status icons, the logo and the button faces are drawn with the
  // bitmap primitives.
  boot_select_character_config(context_->config);

  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    // Kept as UTF-8 rather than folded to game text: some arguments name files.
    std::string arg = argv[i].ToStdString(wxConvUTF8);
    if (i == 0) {
      if (debug_level > 1) log_printf("DEBUG - Command line executable name:  %s\n", arg.c_str());
      continue;
    }
    arguments.push_back(arg);
  }
  context_->launch = parse_launch_options(arguments);
  boot_apply_launch_options(context_->system, context_->tls);

  std::remove("bootname.txt");
  if (!main_loop_startup()) {
    if (debug_level > 0) log_printf("Unable to start main server loop.  Exiting.\n");
    std::exit(1);
  }
  boot_apply_color_themes(context_->config, context_->look);
  auto* frame = new krel_mw(*context_, std::move(parts), "Brindlemark", wxDefaultPosition, wxSize(984, 728));
  frame->Show(true);
  SetTopWindow(frame);
  updater_stop_ = boot_start_soundpack_updater(context_->system);
  return true;
}

int krel_gui_app::OnExit() {
  // The updater stops between files and wakes from its sleeps at once; one stuck in a transfer is
  // not worth holding the exit for, and the rename into place keeps its files whole either way.
  stop_soundpack_updater(updater_stop_, 3000);
  if (debug_level > 1) log_printf("--------------------------- PROGRAM EXIT --------------------------\n");
  return 0;
}

krel_gui_app::~krel_gui_app() = default;

wxIMPLEMENT_APP_NO_MAIN(krel_gui_app);

// The toolkit needs a display before the application object exists, so "--help" and "--version"
// are answered here first: they must work in a terminal without one. Unknown options are named on
// standard error once; the boot reads the arguments again and logs them.
int main(int argc, char** argv) {
  krel_launch_options early = parse_launch_options(std::vector<std::string>(argv + 1, argv + argc));
  if (early.show_help || early.show_version) {
    std::fputs(early.show_help ? launch_usage_text() : launch_version_text(), stdout);
    return 0;
  }
  for (const std::string& arg : early.unknown) {
    std::fprintf(stderr, "brindlemark: ignoring unknown option '%s' (--help lists the options)\n", arg.c_str());
  }
  return wxEntry(argc, argv);
}
