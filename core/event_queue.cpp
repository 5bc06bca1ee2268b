#include "core/event_queue.h"

// First version: nothing posts yet.
void run_events() {}
