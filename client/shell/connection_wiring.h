// Attaches the game connection to the main window: the dispatch over the real main output
// window, command line and main window, the connection manager created with the window, the
// start-up connection, the status report from the main timer, and the command entry's connection.
#pragma once

class dispatch_router;
class main_window_connection;

// Installs the shell hooks (after the command line's); later calls do nothing.
void install_connection_hooks();
// Null before the main window created them or after it is gone.
main_window_connection* main_connection();
dispatch_router* main_dispatch();
