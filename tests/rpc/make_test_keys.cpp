// Build step: makes the RPC tests' key set into the cache folder named on the command line.
#include <cstdio>

#include "tests/rpc/test_keys.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_rpc_test_keys CACHE_DIR\n");
    return 2;
  }
  rpc_test_keys keys;
  make_test_keys(keys);
  if (!save_test_keys(keys, argv[1])) {
    std::fprintf(stderr, "make_rpc_test_keys: cannot write '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}
