// The registry of non-blocking sockets, polled once per main-loop iteration in this order:
// read, input, per-second (only when the loop-clock second changed), write.
#pragma once

void read_sockets();
void process_socket_input();
// A further read within the same iteration, for a flood that one read per socket cannot keep up
// with: polls and reads the connected sockets that are not closing, and returns how many of them
// took in new bytes (0 when nothing more has arrived). Closing and destroying stay with
// read_sockets.
int read_sockets_again();
void tick_sockets();
void write_sockets();
// Destroys the removed sockets whose reference count has dropped to 0.
void run_destruct_chain();
// How many times a pass asked the operating system for readiness (for tests and diagnostics).
long socket_poll_call_count();
