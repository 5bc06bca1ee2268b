/*
 * Feeds a filter-chain socket's write pass. Flushing the first filter pushes pending output into
 * the accumulator, whose queue is then read into a pooled frame. A separate check turns a chain
 * overflow into a disconnect reason.
 */
#include "net/filter_chain_output.h"

#include "core/log.h"

krel_socket_buffer* next_frame_from_filter_chain(krel_server_socket_filter* first_filter,
                                                 krel_server_socket_filter_accumulator* accumulator) {
  if (first_filter) first_filter->flush();
  krel_socket_buffer* frame = socket_buffer_take();
  if (!frame) return nullptr;
  // The read starts after whatever the frame already holds and stops at max_fill. When nothing is
  // read, the frame goes back to the pool.
  int count = accumulator->queue.read_block(frame->data + frame->length, krel_socket_buffer::max_fill - frame->length);
  frame->length = static_cast<int16_t>(frame->length + count);
  if (count == 0) {
    socket_buffer_release(frame);
    return nullptr;
  }
  return frame;
}

const char* filter_chain_write_overflow(krel_server_socket_filter* first_filter) {
  if (!first_filter || !first_filter->overflowed()) return nullptr;
  library_code_notify("Error in ssl_socket, disconnecting due to write overflow.", krel_notice_softfail, krel_subsystem_server_socket);
  return "write overflow";
}
