#include "client/shell/connection_part.h"

#include "client/config/launch_options.h"
#include "client/config/system_config.h"
#include "client/connection/client_keys.h"
#include "client/connection/main_window_connection.h"
#include "client/dispatch/dispatch_router.h"
#include "core/log.h"
#include "krel_rpc/dev_keys.h"

connection_part::connection_part(SSL_CTX* tls_context) : tls_context_(tls_context) {}

connection_part::~connection_part() = default;

void connection_part::load_keys(const krel_client_system_config& config) {
  if (keys_loaded_) return;
  keys_loaded_ = true;
  client_key_files files;
  files.root_public_key = config.effective_root_key_file();
  files.sealed_client_key = config.effective_client_key_file();
  files.passphrase = config.effective_client_key_passphrase_file();
  client_key_defaults defaults;
  defaults.root_public_key_text = krel_dev_root_public_key_text;
  defaults.sealed_client_key = krel_dev_client_key_blob;
  defaults.sealed_client_key_length = krel_dev_client_key_blob_length;
  defaults.sealed_client_key_passphrase = krel_dev_client_key_passphrase;
  load_client_keys(files, defaults, root_key_, client_key_);
}

void connection_part::create(main_window_services& window) {
  load_keys(window.system_config());
  no_connect_ = window.launch_options().no_connect;
  connection_ = std::make_unique<main_window_connection>(window.router(), window.system_config(), tls_context_);
  connection_->manager().set_keys(client_key_.has_private_key() ? &client_key_ : nullptr, &root_key_);
}

void connection_part::register_sinks(dispatch_router& router) {
  if (!connection_ || !router.widgets.main_output) return;
  connection_->set_main_output_window(router.widgets.main_output);
  router.widgets.main_output = &connection_->logged_main_output();
}

// The parts leave in list order, so the main output part has already gone past its own check;
// the window behind the log goes with it.
void connection_part::unregister_sinks(dispatch_router& router) {
  if (!connection_) return;
  if (router.widgets.main_output == &connection_->logged_main_output()) router.widgets.main_output = nullptr;
  connection_->set_main_output_window(nullptr);
}

void connection_part::start() {
  if (no_connect_) {
    if (debug_level > 1) log_printf("krel_mw - start-up connection skipped (--no-connect).\n");
    return;
  }
  if (connection_) connection_->connect_rpc_server(0);
}

// The manager detaches its socket and asks it to close; the registry destroys it later, and
// nothing it holds points back at the window.
void connection_part::release() { connection_.reset(); }

bool connection_part::is_connected() const { return connection_ && connection_->is_connected(); }
