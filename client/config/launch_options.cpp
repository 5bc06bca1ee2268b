/*
 * Turns the command-line arguments into krel_launch_options in one left-to-right pass. Flags
 * without a value set a field and move on. An option that takes a value consumes the next argument
 * only when that value is accepted; otherwise the option is recorded as unknown and the next
 * argument is examined on its own. The usage and version texts are fixed strings the caller
 * prints.
 */
#include "client/config/launch_options.h"

#include <cstdlib>

#include "core/log.h"
#include "core/text_utils.h"

namespace {

// parse_int alone is not enough: the loop also rejects every character other than digits and '+'.
// So "80" and "+80" pass, "0x50" and " 80" fail, and 0 or 70000 fail the range test.
bool parse_port(const std::string& text, int* port) {
  int value = 0;
  if (!parse_int(text.c_str(), &value) || value < 1 || value > 65535) return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '+') return false;
  }
  *port = value;
  return true;
}

}  // namespace

krel_launch_options parse_launch_options(const std::vector<std::string>& arguments) {
  krel_launch_options options;
  // Unknown arguments are kept in order in options.unknown; the debug line is written only above
  // debug level 1.
  auto log_unknown = [&](const std::string& arg) {
    options.unknown.push_back(arg);
    if (debug_level > 1) log_printf("DEBUG - Unknown command line arg:      %s\n", arg.c_str());
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    const char* a = arg.c_str();
    // When nothing follows, a value-taking option at the end of the list is treated as unknown,
    // while "-l" at the end is accepted without a version.
    bool has_value = i + 1 < arguments.size();
    // "-l" consumes the next argument whatever it looks like, even one starting with "-", and
    // keeps at most its first 256 characters.
    if (word_equal(a, "-l")) {
      if (debug_level > 1) log_printf("DEBUG - Command line launcher flag:    %s\n", a);
      if (has_value) {
        options.launcher_version = arguments[++i].substr(0, 256);
        if (debug_level > 1) log_printf("DEBUG - Command line launcher version: %s\n", arguments[i].c_str());
      }
      continue;
    }
    if (word_equal(a, "-n")) {
      if (debug_level > 1) log_printf("DEBUG - Command line old launcher:     %s\n", a);
      options.launcher_version = "(old style launcher)";
      continue;
    }
    // These only set their flag; the remaining arguments are still parsed, and printing and
    // leaving is up to the caller.
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      (arg == "--version" ? options.show_version : options.show_help) = true;
      continue;
    }
    if (arg == "--no-connect" || arg == "--speech") {
      (arg == "--speech" ? options.speech : options.no_connect) = true;
      if (debug_level > 1) log_printf("DEBUG - Command line option:           %s\n", a);
      continue;
    }
    // At most one of the two pointers gets set, naming the field the value goes to; both null
    // means the argument is not a known value option.
    std::optional<std::string>* text_option = nullptr;
    std::optional<int>* port_option = nullptr;
    if (arg == "--host") text_option = &options.host;
    else if (arg == "--ca-file") text_option = &options.ca_file;
    else if (arg == "--root-key") text_option = &options.root_key_file;
    else if (arg == "--client-key") text_option = &options.client_key_file;
    else if (arg == "--client-key-passphrase-file") text_option = &options.client_key_passphrase_file;
    else if (arg == "--rpc-port") port_option = &options.rpc_port;
    else if (arg == "--text-port") port_option = &options.text_port;
    else if (arg == "--web-host") text_option = &options.web_host;
    else if (arg == "--web-port") port_option = &options.web_port;
    if ((text_option || port_option) && has_value) {
      const std::string& value = arguments[i + 1];
      int port = 0;
      // An empty text or a bad port is not consumed. The option is logged as unknown and the loop
      // goes on with the value as the next argument, so "--rpc-port abc" yields two unknown
      // entries.
      if (text_option && !value.empty()) {
        *text_option = value;
      } else if (port_option && parse_port(value, &port)) {
        *port_option = port;
      } else {
        log_unknown(arg);
        continue;
      }
      // Step over the stored value so it is not parsed again as an argument.
      ++i;
      if (debug_level > 1) log_printf("DEBUG - Command line option:           %s %s\n", a, value.c_str());
      continue;
    }
    log_unknown(arg);
  }
  return options;
}

const char* launch_usage_text() {
  return "usage: brindlemark [options]\n"
         "  --host HOST                       game server host for this run\n"
         "  --rpc-port N                      RPC port (3103)\n"
         "  --text-port N                     TLS text port (3102)\n"
         "  --ca-file FILE                    extra trusted CA for the server's certificate\n"
         "  --root-key FILE                   root public key that must endorse the server's key\n"
         "  --client-key FILE                 sealed client key set to log in with\n"
         "  --client-key-passphrase-file FILE passphrase that opens the client key set\n"
         "  --web-host HOST                   game web site the soundpack comes from (127.0.0.1)\n"
         "  --web-port N                      game web site HTTP port (80)\n"
         "  --no-connect                      do not connect at start-up\n"
         "  --speech                          speak the game through speech-dispatcher this run\n"
         "  -l VERSION                        launcher version, shown by //version\n"
         "  -n                                started by an old style launcher\n"
         "  -h, --help                        show this text and exit\n"
         "  --version                         show the version and exit\n"
         "Options given here win over the system configuration (brindlemark.cfg) for this run.\n"
         "Unknown options are named on standard error and otherwise ignored.\n";
}

const char* launch_version_text() { return "brindlemark " BRINDLEMARK_VERSION "\n"; }
