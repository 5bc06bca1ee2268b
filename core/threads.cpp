/*
 * Starts detached POSIX threads. The function and argument travel in a heap record that the new
 * thread copies and frees before calling the function, so the launcher can return at once. The
 * name argument is ignored.
 */
#include "core/threads.h"

#include <pthread.h>

#include <cstdlib>

namespace {

struct thread_start {
  krel_thread_function function;
  void* argument;
};

void* run_thread(void* raw) {
  thread_start start = *static_cast<thread_start*>(raw);
  std::free(raw);
  start.function(start.argument);
  return nullptr;
}

}  // namespace

int launch_thread(const char* /*name*/, krel_thread_function function, void* argument) {
  if (!function) return 0;
  auto* start = static_cast<thread_start*>(std::malloc(sizeof(thread_start)));
  if (!start) return 0;
  start->function = function;
  start->argument = argument;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Detached threads release their resources when they end, so no join is needed to reclaim them.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, run_thread, start);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    // The caller reports the failure in its own words.
    std::free(start);
    return 0;
  }
  return 1;
}
