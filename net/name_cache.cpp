#include "net/name_cache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/threads.h"
#include "net/network_socket.h"

namespace {

// One cached name. The cache and every lookup that runs for the entry share it, so forgetting the
// cache (or the process ending) while a lookup thread still reads the name frees nothing under it;
// the lookup's answer then lands in an entry nobody finds any more.
struct dns_cache_entry {
  explicit dns_cache_entry(std::string text) : name(std::move(text)) {}
  const std::string name;
  bool has_address = false;
  bool failed = false;
  bool in_progress = false;
  sockaddr_in address{};
};
using entry_ptr = std::shared_ptr<dns_cache_entry>;

struct name_cache {
  krel_mutex mutex;
  std::vector<entry_ptr> entries;
};

name_cache& cache() {
  // Never destroyed: a detached lookup may still finish while static destructors run.
  static auto* instance = new name_cache;
  return *instance;
}

std::atomic<int> lookups_running{0};
std::atomic<krel_host_resolver> resolver{nullptr};

int system_resolver(const char* name, sockaddr_in* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &results) != 0 || !results) return 0;
  std::memcpy(address, results->ai_addr, sizeof *address);
  freeaddrinfo(results);
  address->sin_family = AF_INET;
  return 1;
}

entry_ptr find_locked(const char* name) {
  for (const entry_ptr& entry : cache().entries) {
    if (entry->name == name) return entry;
  }
  return nullptr;
}

void run_lookup(const entry_ptr& entry) {
  // The name never changes and the entry lives as long as this reference, so no lock is needed
  // while the resolver reads it.
  sockaddr_in address{};
  int found = resolve_host(entry->name.c_str(), &address);
  krel_mutex_lock lock(cache().mutex);
  entry->in_progress = false;
  if (found) {
    entry->has_address = true;
    entry->address = address;
    entry->failed = false;
  } else {
    entry->failed = true;
  }
}

void lookup_thread(void* argument) {
  // The thread owns its reference to the entry.
  std::unique_ptr<entry_ptr> entry(static_cast<entry_ptr*>(argument));
  run_lookup(*entry);
  entry.reset();
  --lookups_running;
}

}  // namespace

bool is_dotted_ipv4(const char* text) {
  if (!text) return false;
  int dots = 0, digits = 0, number = 0, number_digits = 0;
  for (const char* p = text;; ++p) {
    if (*p >= '0' && *p <= '9') {
      number = number * 10 + (*p - '0');
      ++number_digits;
      ++digits;
      if (number > 255 || digits > 12) return false;
    } else if (*p == '.' || *p == '\0') {
      if (number_digits == 0) return false;
      if (*p == '\0') break;
      if (++dots > 3) return false;
      number = 0;
      number_digits = 0;
    } else {
      return false;
    }
  }
  return dots == 3 && digits >= 4;
}

void set_host_resolver(krel_host_resolver replacement) { resolver.store(replacement); }
int dns_lookups_running() { return lookups_running.load(); }

int resolve_host(const char* name, sockaddr_in* address) {
  if (!name) return 0;
  if (is_dotted_ipv4(name)) {
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    return inet_pton(AF_INET, name, &address->sin_addr) == 1 ? 1 : 0;
  }
  check_socket_stack_startup();
  krel_host_resolver chosen = resolver.load();
  sockaddr_in found{};
  if (!(chosen ? chosen(name, &found) : system_resolver(name, &found))) return 0;
  found.sin_family = AF_INET;
  *address = found;
  return 1;
}

int dns_cache_lookup(const char* name, sockaddr_in* address) {
  if (!name) return 2;
  if (is_dotted_ipv4(name)) {
    resolve_host(name, address);
    return 0;
  }
  krel_mutex_lock lock(cache().mutex);
  entry_ptr entry = find_locked(name);
  if (!entry) return 3;
  if (entry->in_progress || entry->failed) {
    if (entry->has_address) {
      library_code_notify("Warning in krel_thread_create(), using cached DNS entry.", krel_notice_pwarn, krel_subsystem_threads);
      *address = entry->address;
      return 0;
    }
    return entry->failed ? 2 : 1;
  }
  *address = entry->address;
  return 0;
}

void dns_start_lookup(const char* name, int wait) {
  if (!name || !*name || is_dotted_ipv4(name)) return;
  entry_ptr to_look_up;
  {
    krel_mutex_lock lock(cache().mutex);
    entry_ptr existing = find_locked(name);
    if (!existing) {
      to_look_up = std::make_shared<dns_cache_entry>(name);
      to_look_up->in_progress = true;
      cache().entries.push_back(to_look_up);
    } else if (!existing->in_progress) {
      existing->in_progress = true;
      to_look_up = existing;
    }
  }
  if (!to_look_up) return;
  ++lookups_running;
  if (wait) {
    run_lookup(to_look_up);
    --lookups_running;
    return;
  }
  auto* thread_reference = new entry_ptr(to_look_up);
  if (!launch_thread("dns lookup", lookup_thread, thread_reference)) {
    delete thread_reference;
    run_lookup(to_look_up);
    --lookups_running;
  }
}

int dns_lookup(const char* name, sockaddr_in* address) {
  int answer = dns_cache_lookup(name, address);
  if (answer == 0) {
    dns_start_lookup(name, 0);
    return 0;
  }
  dns_start_lookup(name, 1);
  return dns_cache_lookup(name, address);
}

void dns_cache_clear() {
  krel_mutex_lock lock(cache().mutex);
  // A lookup still running keeps its own reference to its entry.
  cache().entries.clear();
}
