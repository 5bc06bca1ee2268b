// The demo server's command line: where it listens, where its world, accounts and TLS material
// are, and the limits it holds untrusted clients to.
#pragma once

#include <string>

struct server_options {
  std::string address = "127.0.0.1";
  int rpc_port = 3103;
  int text_port = 3102;
  std::string data_dir;    // accounts; default $XDG_DATA_HOME/brindlemark-demo
  std::string world_path;  // default: the world file of the source tree
  std::string cert_path;   // default <data dir>/server-cert.pem
  std::string key_path;    // default <data dir>/server-key.pem
  std::string server_key_path;  // the RPC key set; default <data dir>/server.key, else the build's
  std::string root_key_path;    // public key that endorses clients; empty: the build's root key
  std::string log_path;         // empty: standard output
  int max_connections = 64;
  int max_per_address = 16;       // simultaneous connections from one client address
  int idle_seconds = 1800;        // a session without a command line for this long is closed
  int auth_seconds = 30;          // TLS handshake plus RPC authentication must finish by then
  int max_bytes_per_second = 65536;  // input beyond this in one second closes the connection
  int hash_iterations = 0;        // 0: the accounts' default
  int debug = 1;
  // Tests only: a file whose first line becomes the command of an extra hint button and popup
  // ("Probe"), for checking what a client does with a line its server chose.
  std::string probe_command_file;
  bool show_help = false;
  bool show_version = false;
};

// Fills options from argv; 1, or 0 with the reason in error.
int parse_server_options(int argc, char** argv, server_options& options, std::string& error);
// Fills the paths left empty from the data folder and the build's defaults. dev_key_dir: the
// build's development key folder, whose server.key stands in when the data folder has none (null
// for a program built for others, which carries no development keys).
void resolve_default_paths(server_options& options, const char* dev_key_dir = nullptr);
const char* server_usage_text();
