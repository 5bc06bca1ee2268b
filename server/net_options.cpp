/*
 * Turns the server's command line into a server_options record, then fills the paths still left
 * empty from the environment and the build. parse_server_options stores only what argv names,
 * checks numbers against fixed ranges, and stops at the first bad argument. resolve_default_paths
 * must run after it: it keeps every path the user gave, settles data_dir first, and derives the
 * other paths from it. server_usage_text holds the matching help text, with the defaults the
 * record starts from.
 */
#include "server/net_options.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "core/install_paths.h"

namespace {

// True only for an existing regular file. stat follows symbolic links, so a link to a file counts,
// while a folder or an empty path does not.
bool file_exists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whole decimal numbers in a range only: "3103x" or "" is refused rather than read as a prefix.
bool parse_number(const char* text, int low, int high, int& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // Base 10 only, so "0x10" stops at the x and is refused by the end check. The range is checked
  // on the long before the cast, so the int never gets a value outside low..high.
  long value = std::strtol(text, &end, 10);
  if (*end != 0 || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

const char* server_usage_text() {
  return "usage: brindlemark-server [options]\n"
         "  --address A          IPv4 address to listen on (127.0.0.1)\n"
         "  --rpc-port N         RPC port (3103; 0 picks a free port)\n"
         "  --text-port N        TLS text port (3102; 0 picks a free port)\n"
         "  --data-dir DIR       accounts and TLS material ($XDG_DATA_HOME/brindlemark-demo)\n"
         "  --world FILE         world data file\n"
         "  --cert FILE          TLS certificate chain (<data dir>/server-cert.pem)\n"
         "  --key FILE           TLS private key (<data dir>/server-key.pem)\n"
         "  --server-key FILE    RPC key set endorsed by the root (<data dir>/server.key)\n"
         "  --root-key FILE      root public key that endorses clients (the build's root)\n"
         "  --log FILE           log file (standard output)\n"
         "  --max-connections N  simultaneous connections (64)\n"
         "  --max-per-address N  simultaneous connections from one address (16)\n"
         "  --idle-timeout S     seconds without a command before a session is closed (1800)\n"
         "  --auth-timeout S     seconds a client has to authenticate (30)\n"
         "  --max-input-rate B   input bytes per second before a client is cut off (65536)\n"
         "  --hash-iterations N  password hash rounds for new passwords (tests)\n"
         "  --debug N            log detail 0..3 (1)\n"
         "  --probe-command FILE tests: the first line of FILE is the command of an extra\n"
         "                       hint button and popup, both named Probe\n"
         "  --version            show the version and exit\n"
         "  -h, --help           show this text and exit\n";
}

int parse_server_options(int argc, char** argv, server_options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    // Help and version take no value and do not end parsing, so later arguments are still checked,
    // and a bad one still fails.
    if (name == "--help" || name == "-h") {
      options.show_help = true;
      continue;
    }
    if (name == "--version") {
      options.show_version = true;
      continue;
    }
    // This check comes before the name is recognised, so a lone trailing "--bogus" reports a
    // missing value rather than an unknown option. An option given twice keeps its last value.
    if (i + 1 >= argc) {
      error = "missing value after " + name;
      return 0;
    }
    const char* value = argv[++i];
    bool ok = true;
    if (name == "--address") {
      options.address = value;
    } else if (name == "--rpc-port") {
      // 0 is accepted because the usage text offers it to pick a free port.
      ok = parse_number(value, 0, 65535, options.rpc_port);
    } else if (name == "--text-port") {
      ok = parse_number(value, 0, 65535, options.text_port);
    } else if (name == "--data-dir") {
      options.data_dir = value;
    } else if (name == "--world") {
      options.world_path = value;
    } else if (name == "--cert") {
      options.cert_path = value;
    } else if (name == "--key") {
      options.key_path = value;
    } else if (name == "--server-key") {
      options.server_key_path = value;
    } else if (name == "--root-key") {
      options.root_key_path = value;
    } else if (name == "--log") {
      options.log_path = value;
    } else if (name == "--max-connections") {
      ok = parse_number(value, 1, 10000, options.max_connections);
    } else if (name == "--max-per-address") {
      ok = parse_number(value, 1, 10000, options.max_per_address);
    } else if (name == "--idle-timeout") {
      ok = parse_number(value, 10, 86400, options.idle_seconds);
    } else if (name == "--auth-timeout") {
      ok = parse_number(value, 1, 3600, options.auth_seconds);
    } else if (name == "--max-input-rate") {
      ok = parse_number(value, 1024, 100000000, options.max_bytes_per_second);
    } else if (name == "--hash-iterations") {
      ok = parse_number(value, 1000, 10000000, options.hash_iterations);
    } else if (name == "--debug") {
      ok = parse_number(value, 0, 3, options.debug);
    } else if (name == "--probe-command") {
      options.probe_command_file = value;
    } else {
      error = "unknown option " + name;
      return 0;
    }
    // On failure, the options already read stay filled in; the caller learns of it only through
    // the 0 return and error.
    if (!ok) {
      error = "bad value '" + std::string(value) + "' for " + name;
      return 0;
    }
  }
  return 1;
}

void resolve_default_paths(server_options& options, const char* dev_key_dir) {
  if (options.data_dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME counts only when it is an absolute path; otherwise HOME is used, or the
    // current folder when HOME is unset or empty. Example: XDG_DATA_HOME=/srv/data gives /srv/data
    // plus the demo folder name; with it unset and HOME=/home/u, /home/u/.local/share plus the
    // same name.
    if (xdg && *xdg == '/') {
      options.data_dir = std::string(xdg) + "/brindlemark-demo";
    } else {
      options.data_dir = std::string(home && *home ? home : ".") + "/.local/share/brindlemark-demo";
    }
  }
  const std::string& dir = options.data_dir;
#ifdef BRINDLEMARK_SOURCE_WORLD
  // An installed server reads the world it was installed with; one in the build tree the source's.
  if (options.world_path.empty())
    options.world_path = krel_installed_data_file("world/brindlemark.world", BRINDLEMARK_SOURCE_WORLD);
#endif
  if (options.cert_path.empty()) options.cert_path = dir + "/server-cert.pem";
  if (options.key_path.empty()) options.key_path = dir + "/server-key.pem";
  // The data folder's server.key is preferred. The development key folder is used only when that
  // file is not a regular file, and the fallback itself is not checked. root_key_path and log_path
  // are left as given.
  if (options.server_key_path.empty()) {
    options.server_key_path = dir + "/server.key";
    if (dev_key_dir && !file_exists(options.server_key_path))
      options.server_key_path = std::string(dev_key_dir) + "/server.key";
  }
}
