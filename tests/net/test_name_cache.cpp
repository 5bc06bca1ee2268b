// Host name resolution through the cache, with a resolver the test controls.
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/name_cache.h"

namespace {

// The test resolver: answers 192.0.2.<generation> for names starting "good", fails the rest, and
// can be held until released to keep a lookup in progress.
struct fake_resolver {
  static inline std::atomic<int> calls{0};
  static inline std::atomic<int> generation{1};
  static inline std::atomic<bool> failing{false};
  static inline std::mutex mutex;
  static inline std::condition_variable released_signal;
  static inline bool hold = false;
  static inline std::thread::id last_thread;
  static inline std::vector<std::string> names_read;  // as read after the hold ended

  static int resolve(const char* name, sockaddr_in* address) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      ++calls;
      last_thread = std::this_thread::get_id();
      released_signal.wait(lock, [] { return !hold; });
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      names_read.push_back(name);
    }
    if (failing || std::string(name).rfind("good", 0) != 0) return 0;
    address->sin_addr.s_addr = htonl((192u << 24) | (0u << 16) | (2u << 8) | static_cast<unsigned>(generation.load()));
    return 1;
  }
  static std::thread::id last_thread_seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return last_thread;
  }
  static void set_hold(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    hold = value;
    released_signal.notify_all();
  }
};

std::string text_of(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}

void wait_for_lookups() {
  for (int i = 0; i < 3000 && dns_lookups_running() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class NameCache : public ::testing::Test {
 protected:
  void SetUp() override {
    set_host_resolver(fake_resolver::resolve);
    fake_resolver::calls = 0;
    fake_resolver::generation = 1;
    fake_resolver::failing = false;
    fake_resolver::names_read.clear();
  }
  void TearDown() override {
    fake_resolver::set_hold(false);
    wait_for_lookups();
    dns_cache_clear();
    set_host_resolver(nullptr);
  }
};

}  // namespace

TEST_F(NameCache, DottedAddressesAnswerAtOnceWithoutResolverOrCache) {
  sockaddr_in address{};
  EXPECT_EQ(dns_lookup("127.0.0.9", &address), 0);
  EXPECT_EQ(text_of(address), "127.0.0.9");
  EXPECT_EQ(address.sin_family, AF_INET);
  EXPECT_EQ(fake_resolver::calls, 0);
  EXPECT_EQ(dns_lookups_running(), 0);
  // Texts that only look like addresses go to the resolver.
  for (const char* name : {"127.0.9", "127.0.0.256"}) {
    EXPECT_EQ(resolve_host(name, &address), 0) << name;
  }
  EXPECT_EQ(fake_resolver::calls, 2);
  EXPECT_EQ(dns_cache_lookup(nullptr, &address), 2);
}

TEST_F(NameCache, FirstLookupBlocksLaterOnesUseTheCacheWithOneRefresh) {
  sockaddr_in address{};
  EXPECT_EQ(dns_cache_lookup("good.example", &address), 3);
  EXPECT_EQ(dns_lookup("good.example", &address), 0);
  EXPECT_EQ(text_of(address), "192.0.2.1");
  EXPECT_EQ(fake_resolver::calls, 1);
  EXPECT_EQ(fake_resolver::last_thread_seen(), std::this_thread::get_id());

  // The second lookup answers from the cache while a held refresh runs on another thread.
  fake_resolver::generation = 2;
  fake_resolver::set_hold(true);
  EXPECT_EQ(dns_lookup("good.example", &address), 0);
  EXPECT_EQ(text_of(address), "192.0.2.1");
  for (int i = 0; i < 3000 && fake_resolver::calls < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(fake_resolver::calls, 2);
  EXPECT_NE(fake_resolver::last_thread_seen(), std::this_thread::get_id());
  // A third while that refresh runs: still the cached address, and no further lookup.
  EXPECT_EQ(dns_lookup("good.example", &address), 0);
  EXPECT_EQ(text_of(address), "192.0.2.1");
  fake_resolver::set_hold(false);
  wait_for_lookups();
  EXPECT_EQ(fake_resolver::calls, 2);
  // The refresh took effect for the next connect.
  EXPECT_EQ(dns_cache_lookup("good.example", &address), 0);
  EXPECT_EQ(text_of(address), "192.0.2.2");
  // Names are matched exactly, case included.
  EXPECT_EQ(dns_cache_lookup("GOOD.example", &address), 3);
}

TEST_F(NameCache, AHostThatStopsResolvingKeepsItsOldAddress) {
  sockaddr_in address{};
  ASSERT_EQ(dns_lookup("good.example", &address), 0);
  fake_resolver::failing = true;
  EXPECT_EQ(dns_lookup("good.example", &address), 0);  // starts a refresh that fails
  wait_for_lookups();
  address = sockaddr_in{};
  EXPECT_EQ(dns_cache_lookup("good.example", &address), 0);
  EXPECT_EQ(text_of(address), "192.0.2.1");
  EXPECT_EQ(dns_lookup("good.example", &address), 0);
  EXPECT_EQ(text_of(address), "192.0.2.1");
}

TEST_F(NameCache, UnknownNameFailsAndALookupElsewhereAnswersInProgress) {
  sockaddr_in address{};
  EXPECT_EQ(dns_lookup("bad.example", &address), 2);
  EXPECT_EQ(dns_cache_lookup("bad.example", &address), 2);

  // A first lookup still running on another thread: the caller is told at once.
  fake_resolver::set_hold(true);
  std::thread first([] {
    sockaddr_in a{};
    dns_lookup("good.slow", &a);
  });
  for (int i = 0; i < 3000 && fake_resolver::calls < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(dns_lookup("good.slow", &address), 1);
  fake_resolver::set_hold(false);
  first.join();
  EXPECT_EQ(dns_lookup("good.slow", &address), 0);
}

TEST_F(NameCache, ForgettingTheCacheWhileLookupsRunLeavesThemTheirNames) {
  fake_resolver::set_hold(true);
  dns_start_lookup("good.held", 0);
  // A caller that waits for its own lookup counts as a running lookup too.
  std::thread waiting([] { dns_start_lookup("good.waited", 1); });
  for (int i = 0; i < 3000 && fake_resolver::calls < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(fake_resolver::calls, 2);
  EXPECT_EQ(dns_lookups_running(), 2);

  dns_cache_clear();
  // Released, the resolvers read the names they were given.
  fake_resolver::set_hold(false);
  waiting.join();
  wait_for_lookups();
  EXPECT_EQ(dns_lookups_running(), 0);
  std::sort(fake_resolver::names_read.begin(), fake_resolver::names_read.end());
  EXPECT_EQ(fake_resolver::names_read, (std::vector<std::string>{"good.held", "good.waited"}));
  sockaddr_in address{};
  EXPECT_EQ(dns_cache_lookup("good.held", &address), 3) << "an answer for a forgotten entry is not added back";
  EXPECT_EQ(dns_cache_lookup("good.waited", &address), 3);
  // The cache works as before afterwards.
  EXPECT_EQ(dns_lookup("good.held", &address), 0);
  EXPECT_EQ(text_of(address), "192.0.2.1");
}
