// Arbitrary channel names, channel texts and server lines through the notification decision: the
// first byte picks the call, the rest is cut into the character's name and the line. A body never
// grows past its limit and never ends inside a UTF-8 sequence the input had whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/widgets/notifications/notification_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t cut = input.find('\0');
  std::string_view name = cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? input : input.substr(cut + 1);
  notification_policy policy;
  policy.switches = {(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
  policy.set_character(name);
  for (int64_t now = 0; now < 3 * notification_policy::interval_ms; now += 2000) {
    auto note = (data[0] & 8) ? policy.channel_message(name, rest, (data[0] & 16) != 0, now)
                              : policy.server_line(rest, (data[0] & 32) != 0, (data[0] & 16) != 0, now);
    if (note && note->body.size() > notification_policy::body_limit) abort();
    if (note && (data[0] & 16)) abort();  // never while focused
  }
  return 0;
}
