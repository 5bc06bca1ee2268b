// The library's untyped pointer containers, and the one-at-a-time hashes their tables use.
// None of the containers owns the objects it points at.
#pragma once


#include "core/pointer_map.h"
#include "core/pointer_queue.h"
#include "core/pointer_set.h"
#include "core/small_array.h"
