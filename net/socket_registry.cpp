#include "net/socket_registry.h"

// First version: no socket kinds exist yet, so every pass walks an empty registry.
void read_sockets() {}
void process_socket_input() {}
void tick_sockets() {}
void write_sockets() {}
