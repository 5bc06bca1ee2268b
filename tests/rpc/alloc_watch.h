// Records the largest single allocation made through operator new while watching is on, so a
// test can show that hostile input allocated nothing large.
#pragma once

#include <cstddef>

void alloc_watch_start();
// Stops watching; returns the largest allocation seen since the start.
size_t alloc_watch_stop();
