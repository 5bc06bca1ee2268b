// Moves whole frames between an authenticated channel and its interface, in the order the
// connection needs: received frames are dispatched before the frames that dispatch queues are
// sent. Nothing moves until the channel is authenticated.
#pragma once

#include "krel_rpc/channel_authenticated.h"
#include "krel_rpc/channel_interface.h"

// Returns the number of frames moved (both directions).
int krel_rpc_pump_frames(krel_rpc_channel_authenticated& channel, krel_rpc_channel_interface& iface);
