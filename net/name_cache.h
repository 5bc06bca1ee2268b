// Host name resolution (IPv4 only) and the process-wide cache of resolved names that background
// "dns lookup" threads keep fresh. Safe on any thread.
#pragma once

#include <netinet/in.h>

// Only digits and dots, exactly three dots, four numbers of at most 255, 4 to 12 digits in all.
bool is_dotted_ipv4(const char* text);

// 1 and the address, or 0.
int resolve_host(const char* name, sockaddr_in* address);

// 0 and the address when the cache can answer; 1 while a lookup runs and no address is known;
// 2 when the last lookup failed and no address is known (also for a null name); 3 when the name
// is not in the cache.
int dns_cache_lookup(const char* name, sockaddr_in* address);
// Starts a lookup on a new thread, or with wait set in the calling thread.
void dns_start_lookup(const char* name, int wait);
// What a caller uses before it connects: 0 and an address, or the codes of dns_cache_lookup.
int dns_lookup(const char* name, sockaddr_in* address);

// The system resolver by default; tests put their own in its place. Answers 1 and the address
// or 0, and may be called on any thread.
using krel_host_resolver = int (*)(const char* name, sockaddr_in* address);
void set_host_resolver(krel_host_resolver resolver);
// Number of lookups not yet finished, on background threads or in a caller that waits for one.
int dns_lookups_running();
// Forgets every entry (tests). Safe while lookups run: a lookup started before keeps what it
// reads, and its answer is not added back.
void dns_cache_clear();
