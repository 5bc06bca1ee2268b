// Network error codes: negative integers with fixed texts that every socket operation returns on
// failure, and the mapping from the operating system's errno values onto them.
#pragma once

enum krel_network_error {
  krel_net_unknown_error = -1,
  krel_net_no_error = -2,
  krel_net_uninitialized = -10,
  krel_net_bad_argument = -11,
  krel_net_fault = -12,
  krel_net_out_of_descriptors = -13,
  krel_net_no_buffers = -14,
  krel_net_message_too_big = -15,
  krel_net_address_in_use = -16,
  krel_net_broken_pipe = -20,
  krel_net_connection_reset = -21,
  krel_net_host_down = -22,
  krel_net_host_unreachable = -23,
  krel_net_network_down = -24,
  krel_net_network_unreachable = -25,
  krel_net_network_reset = -26,
  krel_net_would_block = -30,
  krel_net_in_progress = -31,
  krel_net_interrupted = -32,
  krel_net_connection_refused = -40,
  krel_net_timeout = -41,
  krel_net_already = -42,
  krel_net_is_connected = -43,
  krel_net_not_connected = -44,
};

// The text messages print for a code; "unknown error" for any code not in the table.
const char* network_error_name(int code);
// -32, -31, -30 and -2 mean "try again later".
bool is_retryable_error(int code);
// The network error code for an errno value (0 gives "no error").
int network_error_from_errno(int error_number);
// The network error code for the calling thread's current errno.
int last_network_error();
