// The process event queue: any thread posts delayed events; the main loop runs the due ones.
#pragma once

void run_events();
