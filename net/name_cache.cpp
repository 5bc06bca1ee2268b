#include "net/name_cache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/threads.h"
#include "net/network_socket.h"

namespace {

struct dns_cache_entry {
  char name[128];
  bool has_address;
  bool failed;
  bool in_progress;
  sockaddr_in address;
  dns_cache_entry* next;
};

krel_mutex cache_mutex;
dns_cache_entry* cache_head = nullptr;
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

dns_cache_entry* find_locked(const char* name) {
  for (dns_cache_entry* entry = cache_head; entry; entry = entry->next) {
    if (std::strcmp(entry->name, name) == 0) return entry;
  }
  return nullptr;
}

void run_lookup(dns_cache_entry* entry) {
  // The name never changes once the entry is in the list, so it is read without the lock.
  sockaddr_in address{};
  int found = resolve_host(entry->name, &address);
  krel_mutex_lock lock(cache_mutex);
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
  run_lookup(static_cast<dns_cache_entry*>(argument));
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
  krel_mutex_lock lock(cache_mutex);
  dns_cache_entry* entry = find_locked(name);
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
  auto* fresh = new dns_cache_entry{};
  std::snprintf(fresh->name, sizeof fresh->name, "%s", name);
  dns_cache_entry* to_look_up = nullptr;
  {
    krel_mutex_lock lock(cache_mutex);
    dns_cache_entry* existing = find_locked(fresh->name);
    if (existing) {
      if (!existing->in_progress) {
        existing->in_progress = true;
        to_look_up = existing;
      }
    } else {
      fresh->in_progress = true;
      fresh->next = cache_head;
      cache_head = fresh;
      to_look_up = fresh;
    }
  }
  if (to_look_up != fresh) delete fresh;
  if (!to_look_up) return;
  if (wait) {
    run_lookup(to_look_up);
    return;
  }
  ++lookups_running;
  if (!launch_thread("dns lookup", lookup_thread, to_look_up)) {
    --lookups_running;
    run_lookup(to_look_up);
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
  krel_mutex_lock lock(cache_mutex);
  while (cache_head) {
    dns_cache_entry* entry = cache_head;
    cache_head = entry->next;
    delete entry;
  }
}
