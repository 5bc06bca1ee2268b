/*
 * Translates failures into the krel network error codes. errno values are matched to codes through
 * one table, and codes to fixed texts through another; both are searched front to back, so the
 * first match wins. The socket wrappers call last_network_error right after a failing system call,
 * and messages print network_error_name of the result.
 */
#include "net/network_errors.h"

#include <cerrno>

namespace {

struct error_entry {
  int code;
  const char* text;
};

// Lists every enum value once, including krel_net_unknown_error, so its text matches the fallback
// below.
constexpr error_entry error_texts[] = {
    {krel_net_no_error, "no error"},
    {krel_net_uninitialized, "network socket subsystem uninitialized"},
    {krel_net_bad_argument, "bad function argument"},
    {krel_net_fault, "address/segmentation fault"},
    {krel_net_out_of_descriptors, "out of file descriptors"},
    {krel_net_no_buffers, "oom or buffer space"},
    {krel_net_message_too_big, "data too big for operation"},
    {krel_net_address_in_use, "address in use"},
    {krel_net_broken_pipe, "broken network pipe"},
    {krel_net_connection_reset, "connection aborted/reset"},
    {krel_net_host_down, "remote host down"},
    {krel_net_host_unreachable, "remote host unreachable"},
    {krel_net_network_down, "network down"},
    {krel_net_network_unreachable, "network unreachable"},
    {krel_net_network_reset, "network was reset"},
    {krel_net_would_block, "would block"},
    {krel_net_in_progress, "in progress"},
    {krel_net_interrupted, "interrupted"},
    {krel_net_connection_refused, "connection refused"},
    {krel_net_timeout, "timeout"},
    {krel_net_already, "already done"},
    {krel_net_is_connected, "already is connected"},
    {krel_net_not_connected, "is not connected"},
    {krel_net_unknown_error, "unknown error"},
};

// POSIX errno values on the left, in the places the Winsock errors held.
struct errno_entry {
  int error_number;
  int code;
};

// Several errno values share one code, e.g. EBADF, EINVAL and ENOTSOCK all become bad argument.
// EAGAIN and EWOULDBLOCK may be the same number, and both give would block. No errno maps to
// krel_net_uninitialized.
constexpr errno_entry errno_codes[] = {
    {0, krel_net_no_error},
    {EBADF, krel_net_bad_argument},
    {EINVAL, krel_net_bad_argument},
    {ENOTSOCK, krel_net_bad_argument},
    {EFAULT, krel_net_fault},
    {EMFILE, krel_net_out_of_descriptors},
    {ENFILE, krel_net_out_of_descriptors},
    {ENOBUFS, krel_net_no_buffers},
    {ENOMEM, krel_net_no_buffers},
    {EMSGSIZE, krel_net_message_too_big},
    {EADDRINUSE, krel_net_address_in_use},
    {EPIPE, krel_net_broken_pipe},
    {ESHUTDOWN, krel_net_broken_pipe},
    {ECONNABORTED, krel_net_connection_reset},
    {ECONNRESET, krel_net_connection_reset},
    {EHOSTDOWN, krel_net_host_down},
    {EHOSTUNREACH, krel_net_host_unreachable},
    {ENETDOWN, krel_net_network_down},
    {ENETUNREACH, krel_net_network_unreachable},
    {ENETRESET, krel_net_network_reset},
    {EWOULDBLOCK, krel_net_would_block},
    {EAGAIN, krel_net_would_block},
    {EINPROGRESS, krel_net_in_progress},
    {EINTR, krel_net_interrupted},
    {ECONNREFUSED, krel_net_connection_refused},
    {ETIMEDOUT, krel_net_timeout},
    {EALREADY, krel_net_already},
    {EISCONN, krel_net_is_connected},
    {ENOTCONN, krel_net_not_connected},
};

}  // namespace

const char* network_error_name(int code) {
  for (const auto& entry : error_texts) {
    if (entry.code == code) return entry.text;
  }
  // Codes outside the table, such as a positive byte count, fall back to the same text as
  // krel_net_unknown_error.
  return "unknown error";
}

bool is_retryable_error(int code) {
  return code == krel_net_interrupted || code == krel_net_in_progress ||
         code == krel_net_would_block || code == krel_net_no_error;
}

int network_error_from_errno(int error_number) {
  for (const auto& entry : errno_codes) {
    if (entry.error_number == error_number) return entry.code;
  }
  // Any errno not listed, e.g. EACCES, gives krel_net_unknown_error (-1).
  return krel_net_unknown_error;
}

// errno is per thread and later calls overwrite it, so this must run directly after the failing
// call, before logging or other library work.
int last_network_error() { return network_error_from_errno(errno); }
