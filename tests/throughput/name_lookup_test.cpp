// The first connect to a host name: the lookup runs on a worker thread while the main loop goes
// on, the connect continues when it answers, and a failed lookup shows the lookup failure.
#include <atomic>

#include "core/event_queue.h"
#include "net/name_cache.h"
#include "tests/connection_manager/connection_fixture.h"

namespace {

// Gate that held_resolver spins on; SetUp clears it and TearDown sets it so no worker thread is
// left waiting.
std::atomic<bool> release_lookup{false};
// Lets a test wait until a worker has actually entered the resolver before checking that nothing
// connects.
std::atomic<int> lookups_seen{0};

// Answers only once the test releases it: "ok.slow.test" is 127.0.0.1, other names fail.
int held_resolver(const char* name, sockaddr_in* address) {
  // Counted before the wait, so the count rises while the lookup is still held.
  ++lookups_seen;
  while (!release_lookup) usleep(1000);
  // A result of 0 is the lookup failure; only "ok.slow.test" gets an address.
  if (std::string(name) != "ok.slow.test") return 0;
  *address = sockaddr_in{};
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return 1;
}

class NameLookup : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    release_lookup = false;
    lookups_seen = 0;
    set_host_resolver(&held_resolver);
  }
  void TearDown() override {
    // Released before the wait so any held worker finishes and its answer event is handled before
    // the resolver and cache are reset.
    release_lookup = true;
    run_loop_until([] { return dns_lookups_running() == 0 && pending_event_count() == 0; }, 10);
    set_host_resolver(nullptr);
    // Cleared so a cached answer cannot let a later test's connect skip the held lookup.
    dns_cache_clear();
    ConnectionFixture::TearDown();
  }
};

TEST_F(NameLookup, TheLoopRunsOnWhileTheNameIsLookedUpAndTheConnectContinuesWithItsAnswer) {
  peer = std::make_unique<rpc_test_peer>(&test_keys().server, &test_keys().root_public);
  connection->manager().set_tls_peer_check("127.0.0.1", true);
  ASSERT_EQ(connection->manager().start_rpc_connect("ok.slow.test", peer->port()), 1);
  EXPECT_TRUE(connection->manager().lookup_pending());
  // The resolver is held: iterations keep running, nothing connects yet.
  ASSERT_TRUE(run([] { return lookups_seen > 0; }));
  // Twenty iterations while the resolver is held show the loop does not block on the lookup.
  for (int i = 0; i < 20; ++i) main_loop_iteration();
  EXPECT_EQ(client_socket(), nullptr);
  // A start made while a lookup is pending is refused with 0.
  EXPECT_EQ(connection->manager().start_rpc_connect("ok.slow.test", peer->port()), 0) << "a second start while waiting";

  release_lookup = true;
  ASSERT_TRUE(run([&] { return authenticated(); }));
  EXPECT_FALSE(connection->manager().lookup_pending());
  EXPECT_TRUE(connection->is_connected());
}

TEST_F(NameLookup, AFailedLookupShowsTheLookupFailureWithoutBlocking) {
  ASSERT_EQ(connection->manager().start_ordinary_ssl_connect("nowhere.slow.test", 3102), 1);
  // With the lookup held, ten iterations must not yet report the failure.
  for (int i = 0; i < 10; ++i) main_loop_iteration();
  EXPECT_FALSE(contains("Unable to look up address")) << "told before the lookup answered";
  release_lookup = true;
  ASSERT_TRUE(run([&] { return contains("To log in again"); }));
  EXPECT_TRUE(contains(disconnected_block("Unable to look up address for game server.")));
  EXPECT_FALSE(connection->manager().lookup_pending());
  EXPECT_EQ(client_socket(), nullptr);
}

TEST_F(NameLookup, AConnectGivenUpOrAManagerGoneBeforeTheAnswerIgnoresIt) {
  ASSERT_EQ(connection->manager().start_rpc_connect("ok.slow.test", unused_loopback_port()), 1);
  // Closing during the lookup drops the pending state at once.
  connection->manager().close_connection();
  EXPECT_FALSE(connection->manager().lookup_pending());
  ASSERT_EQ(connection->manager().start_rpc_connect("ok.slow.test", unused_loopback_port()), 1);
  // The manager is destroyed before its lookup answers; a socket count of 0 afterwards shows the
  // late answer opened nothing.
  connection.reset();
  release_lookup = true;
  ASSERT_TRUE(run_loop_until([] { return dns_lookups_running() == 0 && pending_event_count() == 0; }, 10));
  EXPECT_EQ(krel_server_socket::socket_count, 0);
  // Recreated so the fixture's TearDown has a connection to work on.
  connection = std::make_unique<main_window_connection>(router, system, tls.get());
}

}  // namespace
