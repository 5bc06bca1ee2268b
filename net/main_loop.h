// The network main loop: one non-blocking iteration per main-timer tick on the GUI thread.
#pragma once

#include <cstdint>

// Name of the section being run, for post-mortem reading in a debugger or crash log.
extern const char* main_loop_section;
extern int64_t last_loop_second;

// How long one iteration may go on reading and parsing while more data keeps arriving. The rest
// of the 20 ms tick stays with painting and the keyboard, so a flood never freezes the window.
inline constexpr int main_loop_input_budget_us = 12000;
// The further reads the budget has allowed since start-up (tests and benchmarks watch them).
extern long main_loop_extra_reads;

int main_loop_startup();
void main_loop_iteration();
// Reports an iteration interval above one second (or a clock running backwards).
void check_main_loop_stall();
void reset_main_loop_stall_detector();
