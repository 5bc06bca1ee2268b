// The registry of non-blocking sockets, polled once per main-loop iteration.
#pragma once

void read_sockets();
void process_socket_input();
void tick_sockets();
void write_sockets();
