// The message schemas as they appear on the wire.
#include <gtest/gtest.h>

#include <string>

#include "krel_mud/client_interface/tavik_rpc_messages.pb.h"
#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "krel_rpc/proto/krel_proto_framer_frameinfo.pb.h"
#include "krel_rpc/proto/krel_rpc_channel_auth.pb.h"
#include "krel_rpc/proto/krel_rpc_keepalive.pb.h"

namespace {

// The full name, package and message, is what is compared, so renaming either one breaks the
// check.
TEST(Schemas, FullTypeNamesAreTheContract) {
  EXPECT_EQ("krel_rpc.krel_proto_framer_frameinfo", krel_rpc::krel_proto_framer_frameinfo().GetTypeName());
  EXPECT_EQ("krel_rpc.krel_rpc_channel_auth", krel_rpc::krel_rpc_channel_auth().GetTypeName());
  EXPECT_EQ("krel_server_rpc.keepalive_info", krel_server_rpc::keepalive_info().GetTypeName());
  EXPECT_EQ("krel_client_rpc.text_block", krel_client_rpc::text_block().GetTypeName());
  EXPECT_EQ("krel_client_rpc.version_info", krel_client_rpc::version_info().GetTypeName());
  EXPECT_EQ("krel_client_rpc.generic_kv_event", krel_client_rpc::generic_kv_event().GetTypeName());
  EXPECT_EQ("krel_client_rpc.audio_playout_data", krel_client_rpc::audio_playout_data().GetTypeName());
  EXPECT_EQ("krel_client_rpc.channel_send_data", krel_client_rpc::channel_send_data().GetTypeName());
  EXPECT_EQ("tavik_rpc.sky_and_time", tavik_rpc::sky_and_time().GetTypeName());
  EXPECT_EQ("tavik_rpc.popup_window", tavik_rpc::popup_window().GetTypeName());
  EXPECT_EQ("tavik_rpc.hpbar_data", tavik_rpc::hpbar_data().GetTypeName());
  EXPECT_EQ("tavik_rpc.enemy_hp_data", tavik_rpc::enemy_hp_data().GetTypeName());
  EXPECT_EQ("tavik_rpc.icon_bar_data", tavik_rpc::icon_bar_data().GetTypeName());
  EXPECT_EQ("tavik_rpc.room_terrain_metadata", tavik_rpc::room_terrain_metadata().GetTypeName());
}

TEST(Schemas, FieldNumbersOnTheWire) {
  krel_rpc::krel_proto_framer_frameinfo info;
  info.set_owner(1);            // field 99, varint: key 99<<3 = 792 = 0x98 0x06
  info.set_transaction_id(5);   // field 30: key 240 = 0xf0 0x01
  // Fields are written in field-number order, so field 30 (f0 01 05) comes before field 99 (98 06
  // 01).
  EXPECT_EQ(std::string("\xf0\x01\x05\x98\x06\x01", 6), info.SerializeAsString());

  tavik_rpc::hpbar_data zeros;
  // A message with no field set encodes to zero bytes, and an empty input parses to all defaults,
  // so max_move reads 0.
  EXPECT_EQ(0u, zeros.ByteSizeLong());
  tavik_rpc::hpbar_data parsed;
  EXPECT_TRUE(parsed.ParseFromString(""));
  EXPECT_EQ(0, parsed.max_move());

  tavik_rpc::room_terrain_metadata terrain;
  terrain.add_base_colour(0x102030);
  // 0x102030 as a varint is b0 c0 40: 7 bits at a time, lowest first, with the top bit marking
  // that more follow. 1 is 01. That makes four bytes behind key 0x0a (field 1, wire type 2) and
  // length 4.
  terrain.add_base_colour(1);
  // Packed: one length-delimited field 1 holding both varints.
  EXPECT_EQ(std::string("\x0a\x04\xb0\xc0\x40\x01", 6), terrain.SerializeAsString());
}

TEST(Schemas, TextBlockCarriesAnyBytesButStringsMustBeUtf8) {
  krel_client_rpc::text_block block;
  // The text holds 0xff, a NUL and 0x80, which is not valid UTF-8, and it still round-trips
  // unchanged.
  block.set_text(std::string("\xff\x00\x80", 3));
  krel_client_rpc::text_block back;
  ASSERT_TRUE(back.ParseFromString(block.SerializeAsString()));
  EXPECT_EQ(block.text(), back.text());

  // channel_send_data field 2 with invalid UTF-8 does not parse.
  krel_client_rpc::channel_send_data channel;
  // 0x12 is (2 << 3) | 2, field 2 with wire type 2, followed by length 2 and the bytes ff fe; the
  // parse fails on the UTF-8 check.
  EXPECT_FALSE(channel.ParseFromString(std::string("\x12\x02\xff\xfe", 4)));
}

TEST(Schemas, UnknownFieldsAreSkippedAndKept) {
  // generic_kv_event with key "k" and an unknown field 9 = 7.
  const std::string wire("\x0a\x01k\x48\x07", 5);
  krel_client_rpc::generic_kv_event event;
  // 0x48 is (9 << 3) | 0, so field 9 as a varint holding 7; parsing skips it as unknown but keeps
  // it.
  ASSERT_TRUE(event.ParseFromString(wire));
  EXPECT_EQ("k", event.key());
  // The kept unknown field is written back after the key, so the output equals the input byte for
  // byte.
  EXPECT_EQ(wire, event.SerializeAsString());
}

}  // namespace
