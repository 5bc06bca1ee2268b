/*
 * Drains every received block into the interface's dispatch, then sends the queued frames. It
 * stops sending if the channel is no longer authenticated, and reuses one cleared frame
 * throughout.
 */
#include "krel_rpc/frame_pump.h"

int krel_rpc_pump_frames(krel_rpc_channel_authenticated& channel, krel_rpc_channel_interface& iface) {
  if (!channel.is_authenticated()) return 0;
  int moved = 0;
  krel_rpc_frame frame;
  while (channel.rx_take_block(frame)) {
    iface.rx_store_block(*frame.info, frame.payload.get(), frame.length);
    frame.clear();
    ++moved;
  }
  while (channel.is_authenticated() && iface.tx_take_frame(frame)) {
    channel.tx_send_block(*frame.info, frame.payload.get(), frame.length);
    frame.clear();
    ++moved;
  }
  return moved;
}
