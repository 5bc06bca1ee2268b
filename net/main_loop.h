// The network main loop: one non-blocking iteration per main-timer tick on the GUI thread.
#pragma once

#include <cstdint>

// Name of the section being run, for post-mortem reading in a debugger or crash log.
extern const char* main_loop_section;
extern int64_t last_loop_second;

int main_loop_startup();
void main_loop_iteration();
// Reports an iteration interval above one second (or a clock running backwards).
void check_main_loop_stall();
void reset_main_loop_stall_detector();

// Initialises the TLS library once; later calls report the first outcome as success.
using krel_tls_startup = int (*)();
void main_loop_set_tls_startup(krel_tls_startup startup);
