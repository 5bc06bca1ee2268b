// Detached worker threads and plain operating-system mutexes. Workers talk to the main thread
// only through mutex-protected structures and the event queue, and nobody ever joins them.
#pragma once

#include <mutex>

using krel_thread_function = void (*)(void* argument);

// Starts a detached thread that runs function(argument) and ends. The name is descriptive only
// ("soundpack updater"). Returns 1 when the thread runs, 0 when it could not be created.
int launch_thread(const char* name, krel_thread_function function, void* argument);

// An unnamed, initially unowned mutex, waited on without a time limit. It satisfies the standard
// Lockable requirements, so std::lock_guard and std::unique_lock work with it.
class krel_mutex {
 public:
  krel_mutex() = default;
  krel_mutex(const krel_mutex&) = delete;
  krel_mutex& operator=(const krel_mutex&) = delete;

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  std::mutex mutex_;
};

// Holds a krel_mutex for the life of a scope.
using krel_mutex_lock = std::lock_guard<krel_mutex>;
