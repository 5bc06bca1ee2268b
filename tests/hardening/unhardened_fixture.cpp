// Built without hardening on purpose: a local array and a sized copy give the compiler every
// reason to add a canary and a checked memcpy, had the flags been on.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  char buffer[64];
  std::memcpy(buffer, argv[0], std::strlen(argv[0]) % sizeof buffer);
  buffer[63] = 0;
  std::snprintf(buffer, sizeof buffer, "%d", argc);
  return buffer[0] == '0';
}
