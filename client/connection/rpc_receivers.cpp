/*
 * Turns each typed message from the game server into a call on the connection manager or a
 * published event of the dispatch router. Every receiver is a packet handler built for one service
 * name and holds the socket and router it was made with. register_rpc_receivers() builds all of
 * them for one socket, so each socket gets its own set. Most receivers copy fields into an event
 * and publish it. A few first consult the configuration or the main window.
 */
#include "client/connection/rpc_receivers.h"

#include <algorithm>
#include <vector>

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/connection/connection_manager.h"
#include "client/connection/rpc_socket.h"
#include "client/dispatch/dispatch_router.h"
#include "client/dispatch/tilde_text.h"
#include "core/log.h"
#include "krel_mud/client_interface/tavik_rpc_messages.pb.h"
#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "krel_rpc/rpc_handlers.h"

namespace {

// Every receiver belongs to one socket and reaches the window side through the dispatch.
template <class Message>
class tvk_rpc_receiver : public krel_rpc_channel_packet_handler<Message> {
 public:
  // The service string is passed to the base handler; it must equal the name under which the
  // server sends that message type.
  tvk_rpc_receiver(const char* service, rpc_socket& socket, dispatch_router& router)
      : krel_rpc_channel_packet_handler<Message>(service), socket_(socket), router_(router) {}

 protected:
  rpc_socket& socket_;
  dispatch_router& router_;
};

class tvk_rpc_receive_text_command : public tvk_rpc_receiver<krel_client_rpc::text_block> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::text_block& message) override {
    // The socket's manager is null once the socket has been detached, and received text is then
    // dropped unread.
    connection_manager* manager = socket_.manager();
    if (!manager) return;
    const std::string& text = message.text();
    manager->process_received_text(text.data(), static_cast<int>(text.size()));
  }
};

class tvk_rpc_receive_kv_pair : public tvk_rpc_receiver<krel_client_rpc::generic_kv_event> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::generic_kv_event& message) override {
    // A pair without a key is dropped and logged at debug level 1 and above.
    if (message.key().empty()) {
      if (debug_level > 0) log_printf("tvk_rpc_receive_kv_pair::do_packet_handler() - got null key?  Ignoring.\n");
      return;
    }
    // An empty value reaches the router as null, while the integer value is always passed along.
    const char* value = message.kvalue().empty() ? nullptr : message.kvalue().c_str();
    router_.process_rx_kv_pair(message.key().c_str(), value, message.int_value());
  }
};

class tvk_rpc_receive_skystate : public tvk_rpc_receiver<tavik_rpc::sky_and_time> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&, tavik_rpc::sky_and_time& message) override {
    router_.events().publish(sky_and_time_event{message.printed_time_of_day_string().c_str(),
                                                {message.outdoors(), message.sky_visible(), message.overcast(),
                                                 message.spare_4(), message.time_of_day_minutes()}});
  }
};

class tvk_rpc_receive_popup_window_create : public tvk_rpc_receiver<tavik_rpc::popup_window> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&, tavik_rpc::popup_window& message) override {
    popup_window_event event;
    popup_definition& definition = event.definition;
    definition.name = message.name().c_str();
    definition.display_name = message.display_name().c_str();
    definition.width = message.width();
    definition.height = message.height();
    definition.command = message.command().c_str();
    definition.options = message.options().c_str();
    router_.events().publish(event);
  }
};

class tvk_rpc_receive_hpbar_data : public tvk_rpc_receiver<tavik_rpc::hpbar_data> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&, tavik_rpc::hpbar_data& message) override {
    router_.events().publish(vitals_event{{message.hp(), message.max_hp(), message.mana(), message.max_mana(),
                                           message.move(), message.max_move()}});
  }
};

class tvk_rpc_receive_enemy_hp_data : public tvk_rpc_receiver<tavik_rpc::enemy_hp_data> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         tavik_rpc::enemy_hp_data& message) override {
    const TConfig& config = router_.config();
    event_hub& events = router_.events();
    // A named enemy shows its health. The vitals area is marked as shown when any of the enemy
    // bar, hp bar or experience switches is on.
    if (!message.enemy_name().empty()) {
      events.publish(enemy_event{message.enemy_name().c_str(), message.health_percent()});
      events.publish(
          vitals_shown_event{config.get("enemy_hpbar_enable") || config.get("hpbar_enable") || config.get("exp_display")});
      return;
    }
    // An empty name clears the enemy. When the enemy bar is off, the parts event is published with
    // zero first, then the experience and hp bar switches.
    events.publish(enemy_event{});
    if (!config.get("enemy_hpbar_enable"))
      events.publish(vitals_parts_event{0, config.get("exp_display"), config.get("hpbar_enable")});
  }
};

class tvk_rpc_receive_icon_bar_data : public tvk_rpc_receiver<tavik_rpc::icon_bar_data> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         tavik_rpc::icon_bar_data& message) override {
    router_.events().publish(status_icons_event{{message.not_wielding(), message.asleep(), message.burning_hands(),
                                                 message.shocking_grasp(), message.sickening_touch()}});
  }
};

class tvk_rpc_receive_audio_playout_data : public tvk_rpc_receiver<krel_client_rpc::audio_playout_data> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::audio_playout_data& message) override {
    // Nothing is published while system audio is off or the clip name is empty.
    if (!router_.config().system().get_system_audio_enable() || message.short_clip_filename().empty()) return;
    router_.events().publish(sound_event{message.short_clip_filename().c_str()});
  }
};

class tvk_rpc_receive_channel_send_data : public tvk_rpc_receiver<krel_client_rpc::channel_send_data> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::channel_send_data& message) override {
    // The channel event is always published; the main output gets a copy only when the main window
    // is set to show channel messages.
    router_.events().publish(channel_message_event{message.channel_name().c_str(), message.sent_message().c_str()});
    if (!router_.window().channel_messages_in_main_output()) return;
    // The main window shows the message in its colours, as the channel tab does, not its codes.
    output_display& main = router_.main_output();
    // The leading newline puts the message on a line of its own; the refresh shows it at once
    // instead of waiting for later output.
    main.write_ansi("\n");
    std::string ansi = tilde_text_to_ansi(message.sent_message());
    main.write_ansi_text(ansi.data(), static_cast<int>(ansi.size()));
    main.refresh_display();
  }
};

class tvk_rpc_receive_room_terrain_metadata : public tvk_rpc_receiver<tavik_rpc::room_terrain_metadata> {
 public:
  using tvk_rpc_receiver::tvk_rpc_receiver;
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         tavik_rpc::room_terrain_metadata& message) override {
    // The four colour lists are columns of one table: only rows that every column fills are
    // entries, so a short list never leaves half-defined terrain.
    int count = std::min({message.base_colour_size(), message.spare_colour_size(), message.second_colour_size(),
                          message.third_colour_size()});
    // The table is a local vector, so it lives only until this handler returns. For example, list
    // sizes 5, 5, 4 and 5 give four entries, and the fifth colours of the longer lists are
    // ignored.
    std::vector<terrain_entry> table(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      terrain_entry& entry = table[static_cast<size_t>(i)];
      entry.base_colour = message.base_colour(i);
      entry.spare_colour = message.spare_colour(i);
      entry.second_colour = message.second_colour(i);
      entry.third_colour = message.third_colour(i);
    }
    // The event carries a pointer to the table and the entry count.
    router_.events().publish(terrain_table_event{table.data(), count});
  }
};

}  // namespace

// Each handler is created with new and handed to the socket's channel interface. The string given
// to each handler is the service it answers.
void register_rpc_receivers(rpc_socket& socket, dispatch_router& router) {
  krel_rpc_channel_interface& iface = socket.interface;
  iface.register_packet_handler(new tvk_rpc_receive_text_command("text_block", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_kv_pair("kvp", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_skystate("skystate", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_popup_window_create("popup_window_create", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_hpbar_data("hpbar", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_enemy_hp_data("enemyhp", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_icon_bar_data("iconbar", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_audio_playout_data("sound", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_channel_send_data("channelsend", socket, router));
  iface.register_packet_handler(new tvk_rpc_receive_room_terrain_metadata("room_terrain_metadata", socket, router));
}
