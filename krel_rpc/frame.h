// One received or outgoing frame: frame information plus payload. Whoever holds it owns both.
#pragma once

#include <cstdint>
#include <memory>

#include "krel_rpc/proto/krel_proto_framer_frameinfo.pb.h"

using krel_frameinfo = krel_rpc::krel_proto_framer_frameinfo;

struct krel_rpc_frame {
  std::unique_ptr<krel_frameinfo> info;
  std::unique_ptr<uint8_t[]> payload;  // may be null for an empty payload
  int length = 0;

  void clear() {
    info.reset();
    payload.reset();
    length = 0;
  }
};
