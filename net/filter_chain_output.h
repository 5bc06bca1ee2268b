// How a socket whose output runs through a filter chain feeds the write pass: frames are cut
// from the accumulator's queue, and an overflow anywhere in the chain fails the connection.
#pragma once

#include "net/socket_buffer.h"
#include "net/socket_filter.h"

// Flushes the chain, then fills one pooled frame with up to 15996 bytes from the accumulator's
// queue. Null when there is nothing to send.
krel_socket_buffer* next_frame_from_filter_chain(krel_server_socket_filter* first_filter,
                                                 krel_server_socket_filter_accumulator* accumulator);
// "write overflow" (after its notice) when the chain overflowed, else null.
const char* filter_chain_write_overflow(krel_server_socket_filter* first_filter);
