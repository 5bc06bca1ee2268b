// game_connection: the one current connection to the game server, as the connection manager sees
// it. The RPC socket and the TLS text socket are its two kinds; the manager holds one of them (or
// none) and never asks which kind it is.
#pragma once

class telnet_protocol_parser;

class game_connection {
 public:
  virtual ~game_connection() = default;
  // One command line, with the line end the kind needs.
  virtual void send_command_line(const char* text) = 0;
  // The client's announcement: "versioninfo" on RPC, the "_tavik" line on the text stream.
  virtual void send_version_info(const char* identity) = 0;
  virtual bool is_connected() const = 0;
  virtual int get_latency(int* observed, int* observed_average, int* peer, int* peer_average) = 0;
  // Received game text into the parser: tagged text on RPC, plain telnet text otherwise.
  virtual void parse_received_text(telnet_protocol_parser& parser, const char* bytes, int length) = 0;
  // The manager forgets the connection: its close must no longer reach the manager.
  virtual void detach() = 0;
  // Ends the connection once its output is written; the registry destroys the socket later.
  virtual void close_connection(const char* reason) = 0;
};
