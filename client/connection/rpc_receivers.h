// The receivers of the messages the game server sends on the RPC connection, one typed packet
// handler per service, registered with the socket's channel interface once it is authenticated.
// Each hands its message to the connection manager's parser, the dispatch or a widget.
#pragma once

class dispatch_router;
class rpc_socket;

// Registers the ten receivers in this order: "text_block", "kvp", "skystate",
// "popup_window_create", "hpbar", "enemyhp", "iconbar", "sound", "channelsend",
// "room_terrain_metadata".
void register_rpc_receivers(rpc_socket& socket, dispatch_router& router);
