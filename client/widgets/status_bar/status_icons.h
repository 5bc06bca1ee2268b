// The small pictures of the status bar: the five status icons and the scroll-lock padlock. There
// are no picture files for them; each is drawn once with the bitmap primitives on first use.
#pragma once

#include "client/drawing/krel_bitmap.h"

constexpr int status_icon_count = 5;
constexpr int status_icon_size = 16;

// 0 not wielding, 1 asleep, 2 burning hands, 3 shocking grasp, 4 sickening touch.
const krel_bitmap& status_icon(int index);
const krel_bitmap& scroll_lock_icon();
const char* status_icon_tooltip(int index);
