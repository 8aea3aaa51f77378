// The network built-ins' checks and results that need no peer.
#include "Function/Function_Networking.h"
#include "Networking/Networking_TestSupport.h"

namespace {

// Adds nothing to the shared network fixture; it gives these tests their own suite name.
class NetBuiltins : public NetworkTest {};

TEST_F(NetBuiltins, ServerClientCountsAreChecked) {
  struct Case {
    double clients;
    bool accepted;
  };
  // Covers both edges of the accepted range: 1 and 118 pass, while 0 and 119 are refused.
  for (const Case& c : {Case{0, false}, Case{119, false}, Case{-3, false}, Case{118, true}, Case{1, true}}) {
    // A refusal from the previous case would otherwise still be in the log and fail the next
    // accepted one.
    ClearErrors();
    const double id = Real("network_create_server", {NET_TYPE_TCP, 0, c.clients});
    EXPECT_EQ(id >= 0, c.accepted) << c.clients;
    // The report must appear exactly when the server is refused, so both directions are checked.
    EXPECT_EQ(LogHas(log, "Illegal number of clients for server"), !c.accepted) << c.clients;
    if (id >= 0) Real("network_destroy", {id});
  }
}

TEST_F(NetBuiltins, IdsAreHandedOutLowestFirstAndDestroyAnswersMinusOne) {
  EXPECT_EQ(Real("network_create_socket", {NET_TYPE_TCP}), 0);
  EXPECT_EQ(Real("network_create_socket", {NET_TYPE_UDP}), 1);
  EXPECT_EQ(Real("network_create_socket", {NET_TYPE_TCP}), 2);
  EXPECT_EQ(Real("network_destroy", {0}), -1);
  EXPECT_EQ(Real("network_destroy", {0}), -1);   // already free
  EXPECT_EQ(Real("network_destroy", {99}), -1);  // outside the table
  // Slot 0 was freed, so it is handed out again before slot 3 is touched.
  EXPECT_EQ(Real("network_create_socket", {NET_TYPE_TCP}), 0);
  // The table has 64 slots.
  for (int i = 3; i < NETWORK_SLOTS; ++i) EXPECT_EQ(Real("network_create_socket", {NET_TYPE_TCP}), i);
  EXPECT_EQ(Real("network_create_socket", {NET_TYPE_TCP}), -1);
  // Servers and sockets share the table, so a full table refuses a server as well.
  EXPECT_EQ(Real("network_create_server", {NET_TYPE_TCP, 0, 4}), -1);
}

TEST_F(NetBuiltins, ArgumentChecksAndDefaults) {
  ScriptValue text = MakeString("x");
  // An unknown parameter answers -1, while a wrong type or count is reported and leaves 0, so the
  // number alone does not tell the failures apart.
  EXPECT_EQ(Real("network_set_config", {2, 0}), -1);
  EXPECT_TRUE(LogHas(log, "network_set_config : unknown parameter"));
  ClearErrors();
  EXPECT_EQ(Call("network_set_config", {Value_MakeReal(0), text}).real, 0);
  EXPECT_TRUE(LogHas(log, "Illegal argument type"));
  ClearErrors();
  EXPECT_EQ(Call("network_set_config", {Value_MakeReal(0)}).real, 0);
  EXPECT_TRUE(LogHas(log, "Illegal argument count"));
  EXPECT_EQ(Real("network_set_config", {0, 2500}), 0);
  // Parameter 0 is the connect time-out in milliseconds.
  EXPECT_EQ(Net_ConnectTimeoutMs, 2500);
  // Connecting a slot without a socket (free, or a server's) answers -1.
  EXPECT_EQ(ConnectTo(5, 1), -1);
  EXPECT_EQ(ConnectTo(-1, 1, true), -1);
  // network_receive_packet only checks its buffer.
  const int32_t buffer = BufferWith("0123456789");
  ClearErrors();
  // Answers 0 with a good buffer and with a missing one; the difference shows in the log.
  EXPECT_EQ(Real("network_receive_packet", {0, double(buffer), 4}), 0);
  EXPECT_FALSE(LogHas(log, "Illegal Buffer ID"));
  EXPECT_EQ(Real("network_receive_packet", {0, 77, 4}), 0);
  EXPECT_TRUE(LogHas(log, "Illegal Buffer ID"));
  // Sends need a slot and a buffer.
  EXPECT_EQ(Real("network_send_packet", {9, double(buffer), 4}), -1);
  const double socket = Real("network_create_socket", {NET_TYPE_TCP});
  // The socket exists here, so the -1 comes from the missing buffer; in the call before, it was
  // the slot that was free.
  EXPECT_EQ(Real("network_send_packet", {socket, 77, 4}), -1);
  ClearErrors();
  // Unlike the packet send, a broadcast with a missing buffer answers 0 and reports it.
  EXPECT_EQ(Real("network_send_broadcast", {socket, 9, 77, 4}), 0);
  EXPECT_TRUE(LogHas(log, "Illegal Buffer ID"));
  // Time-outs: a TCP socket has no handle before it connects; a UDP one has.
  EXPECT_EQ(Real("network_set_timeout", {socket, 50, 50}), -1);
  const double udp = Real("network_create_socket", {NET_TYPE_UDP});
  EXPECT_EQ(Real("network_set_timeout", {udp, 50, 60}), 0);
  // The last argument is the send time-out, so 60 is stored here and not 50.
  EXPECT_EQ(Network_Slot(int32_t(udp))->socket->m_sendTimeout, 60);
  EXPECT_EQ(Real("network_set_timeout", {40, 50, 60}), 0);  // a free slot: the default
  ReleaseValue(&text);
}

TEST_F(NetBuiltins, ResolveGivesAddressTexts) {
  ScriptValue local = MakeString("localhost");
  ScriptValue dotted = MakeString("10.1.2.3");
  ScriptValue empty = MakeString("");
  // The text is read straight from the call's result, before another call can replace it.
  EXPECT_STREQ(Call("network_resolve", {local}).str, "127.0.0.1");
  EXPECT_STREQ(Call("network_resolve", {dotted}).str, "10.1.2.3");
  EXPECT_STREQ(Call("network_resolve", {empty}).str, "");
  ReleaseValue(&local);
  ReleaseValue(&dotted);
  ReleaseValue(&empty);
}

TEST_F(NetBuiltins, ASendLargerThanItsBufferIsCutToTheBuffer) {
  int port = 0;
  MakeServer("network_create_server_raw", NET_TYPE_TCP, 1, &port);
  const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
  // The sends below need a live connection, so the test stops here if it fails.
  ASSERT_EQ(ConnectTo(socket, port, true), 0);
  const int32_t buffer = BufferWith("0123456789");
  // The size is cut from 1000000 to the 10 bytes the buffer holds, and the packet form adds 12
  // bytes of its own: 22.
  EXPECT_EQ(Real("network_send_packet", {double(socket), double(buffer), 1000000}), 22);
  // The raw form adds nothing, so the cut size is the whole result.
  EXPECT_EQ(Real("network_send_raw", {double(socket), double(buffer), 500}), 10);
  // A negative size is refused, not cut to fit.
  EXPECT_EQ(Real("network_send_packet", {double(socket), double(buffer), -1}), -1);
  // Data arrives some time after the send, so events are pumped until one shows up.
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) >= 1; }));
  EXPECT_EQ(NetEvents().back().payload.substr(0, 10), "0123456789");
}

TEST_F(NetBuiltins, HexDumpLines) {
  // 18 bytes make one full line of 16 and a second line of 2, whose offset is hexadecimal 10. The
  // prefix appears on the first line only, and the space and the exclamation mark are shown as
  // dots.
  const uint8_t bytes[18] = {'A', 'b', '0', ' ', 0xFF, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'z', '!'};
  Net_HexDump("RCV : ", bytes, sizeof bytes);
  EXPECT_EQ(debug,
            "RCV : 00000000 ::  41 62 30 20 ff 00 01 02 03 04 05 06 07 08 09 0a\t A b 0 . . . . . . . . . . . . .\n"
            "00000010 ::  7a 21\t z .\n");
}

TEST_F(NetBuiltins, RegistrationLeavesNothingBehind) {
  // The server and the socket are left open on purpose, so that registering again has something to
  // clear.
  Real("network_create_server", {NET_TYPE_TCP, 0, 3});
  Real("network_create_socket", {NET_TYPE_UDP});
  Function_Networking_Register();  // a restart: the table starts empty
  for (int32_t id = 0; id < NETWORK_SLOTS; ++id) EXPECT_FALSE(Network_Slot(id)->inUse);
}

}  // namespace
