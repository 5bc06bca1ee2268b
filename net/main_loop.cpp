/*
 * Runs the server's network work as one non-blocking pass per call. main_loop_startup primes the
 * loop clock, the stall detector and last_loop_second. Each main_loop_iteration then refreshes the
 * clock, checks for a stall, reads and parses socket input, and keeps reading while data arrives
 * within the input budget. It then ticks sockets once per new loop-clock second, runs events and
 * writes output. main_loop_section is set before each step, so a crash or debugger shows where the
 * pass stopped.
 */
#include "net/main_loop.h"

#include <chrono>
#include <cstdio>

#include "core/clock.h"
#include "core/event_queue.h"
#include "core/log.h"
#include "net/socket_registry.h"

const char* main_loop_section = "";
int64_t last_loop_second = 0;
long main_loop_extra_reads = 0;

namespace {

double previous_iteration_start = 0.0;

double loop_clock_as_seconds() { return static_cast<double>(loop_clock.microseconds) / 1000000.0; }

}  // namespace

void reset_main_loop_stall_detector() { previous_iteration_start = loop_clock_as_seconds(); }

void check_main_loop_stall() {
  double t = loop_clock_as_seconds();
  // d is the time since the previous check. For example, 10.0 then 11.5 gives 1.5 and a report; a
  // clock running back gives a negative d, which the second test catches.
  double d = t - previous_iteration_start;
  if (d > 1.0 || d < -1.0) {
    char text[1024];
    std::snprintf(text, sizeof text, "Main loop stall detected - %.3f seconds.\n", d);
    log_write(text);
  }
  previous_iteration_start = t;
}

int main_loop_startup() {
  update_loop_clock();
  main_loop_section = "server_main_startup";
  update_loop_clock();
  reset_main_loop_stall_detector();
  library_code_notify("Boot complete.  Entering main loop.", krel_notice_info, krel_subsystem_server_main);
  // Starting from the current second means the first iteration ticks sockets only if the clock has
  // already moved on.
  last_loop_second = loop_clock.seconds;
  return 1;
}

void main_loop_iteration() {
  main_loop_section = "update server timestamp";
  update_loop_clock();
  main_loop_section = "main loop get time";
  check_main_loop_stall();
  main_loop_section = "main loop start";
  main_loop_section = "read sockets";
  auto input_started = std::chrono::steady_clock::now();
  read_sockets();
  main_loop_section = "player command parsing";
  process_socket_input();
  // Keep reading while data keeps coming and the budget lasts; each read keeps its own size, so
  // only the number of reads per iteration grows under a flood.
  const auto budget = std::chrono::microseconds(main_loop_input_budget_us);
  // Timed on steady_clock rather than the loop clock, so a wall-time jump cannot stretch the
  // budget; the loop also ends as soon as a further read feeds no socket.
  while (std::chrono::steady_clock::now() - input_started < budget) {
    main_loop_section = "read sockets";
    if (read_sockets_again() == 0) break;
    ++main_loop_extra_reads;
    main_loop_section = "player command parsing";
    process_socket_input();
  }
  if (loop_clock.seconds != last_loop_second) {
    tick_sockets();
    int64_t old_second = last_loop_second;
    ++last_loop_second;
    // Sockets tick once per call at most. With last 100 and now 105, the increment gives 101,
    // which differs, so a skip of 5 is reported and last becomes 105; a clock going back from 100
    // to 98 is reported as -2 the same way.
    if (last_loop_second != loop_clock.seconds) {
      // A jump (suspend, clock change) is reported once and not caught up.
      char text[1024];
      std::snprintf(text, sizeof text, "Server main loop lag detect - time skip of %d seconds.",
                    static_cast<int>(loop_clock.seconds - old_second));
      library_code_notify(text, krel_notice_info, krel_subsystem_server_main);
      last_loop_second = loop_clock.seconds;
    }
  }
  run_events();
  main_loop_section = "write sockets";
  write_sockets();
  main_loop_section = "stall select";
  main_loop_section = "server reap children";
}
