// Framed and unframed TCP data on loopback: messages split over reads,
// several in one read, raw data, the data event's map, and sockets or
// servers destroyed by the script from inside their own delivery.
#include "Networking/Networking_TestSupport.h"

namespace {

class NetFraming : public NetworkTest {
 protected:
  // A raw server (no greeting) with one connected peer; the peer's socket id.
  int32_t Connected(Peer& peer) {
    int port = 0;
    server = MakeServer("network_create_server_raw", NET_TYPE_TCP, 4, &port);
    EXPECT_GE(server, 0);
    EXPECT_TRUE(peer.ConnectTcp(port));
    EXPECT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_CONNECT) == 1; }));
    serverPort = port;
    return NetEvents().empty() ? -1 : static_cast<int32_t>(NetEvents().back().Num("socket"));
  }
  int32_t server = -1;
  int serverPort = 0;
};

TEST_F(NetFraming, AMessageSplitOverSeveralReadsIsDeliveredOnceWhenWhole) {
  Peer peer;
  const int32_t client = Connected(peer);
  const std::string payload(3000, 'x');
  const std::string wire = Packet(payload);
  // The header itself arrives in two parts, then the payload in two more.
  size_t at = 0;
  for (size_t cut : {5u, 12u, 1500u}) {
    peer.Send(wire.substr(at, cut - at));
    at = cut;
    Pump(5);
    EXPECT_EQ(EventsOfType(NETWORK_EVENT_DATA), 0u) << "after " << cut << " bytes";
  }
  peer.Send(wire.substr(1500));
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 1; }));
  Pump(5);
  ASSERT_EQ(EventsOfType(NETWORK_EVENT_DATA), 1u);
  const NetEvent& e = NetEvents().back();
  EXPECT_EQ(e.payload, payload);
  EXPECT_EQ(e.Num("size"), 3000);
  EXPECT_EQ(e.Num("id"), client);
}

TEST_F(NetFraming, TwoMessagesInOneReadGiveTwoEventsAndRawDataPassesThrough) {
  Peer peer;
  Connected(peer);
  peer.Send(Packet("first") + Packet("") + Packet("third one"));
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 3; }));
  EXPECT_EQ(NetEvents()[1].payload, "first");
  EXPECT_EQ(NetEvents()[2].payload, "");
  EXPECT_EQ(NetEvents()[3].payload, "third one");
  // Bytes without a header: one event with what came.
  peer.Send("hello raw");
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 4; }));
  EXPECT_EQ(NetEvents().back().payload, "hello raw");
  // The buffer lived only for its event.
  EXPECT_EQ(Buffer_Get(static_cast<int>(NetEvents().back().Num("buffer"))), nullptr);
}

TEST_F(NetFraming, TheDataEventMapHoldsExactlyItsKeysAndIsTheOneMap) {
  Peer peer;
  const int32_t client = Connected(peer);
  const NetEvent connect = NetEvents().back();
  EXPECT_EQ(connect.keys, (std::vector<std::string>{"id", "ip", "port", "socket", "type"}));
  EXPECT_EQ(connect.Num("id"), server);
  EXPECT_EQ(connect.Num("port"), serverPort);  // the listening port, not the peer's
  EXPECT_EQ(connect.text.at("ip"), "127.0.0.1");
  const int32_t map = Network_EventMap();
  peer.Send(Packet("abc"));
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 1; }));
  const NetEvent& e = NetEvents().back();
  EXPECT_EQ(e.keys, (std::vector<std::string>{"buffer", "id", "ip", "port", "size", "type"}));
  EXPECT_EQ(e.Num("id"), client);
  EXPECT_EQ(e.text.at("ip"), "127.0.0.1");
  EXPECT_EQ(e.Num("port"), serverPort);
  EXPECT_EQ(Network_EventMap(), map);
  EXPECT_EQ(AsyncLoadIndex, -1);
}

TEST_F(NetFraming, DestroyingTheSocketFromItsOwnDataEventStopsItsDeliveryCleanly) {
  Peer peer;
  const int32_t client = Connected(peer);
  NetOnEvent() = [&](const NetEvent& e) {
    if (e.Num("type") == NETWORK_EVENT_DATA) {
      EXPECT_EQ(Real("network_destroy", {e.Num("id")}), -1);
    }
  };
  peer.Send(Packet("one") + Packet("two") + Packet("three"));
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 1; }));
  Pump(5);
  EXPECT_EQ(EventsOfType(NETWORK_EVENT_DATA), 1u);
  EXPECT_FALSE(Network_Slot(client)->inUse);
  EXPECT_EQ(Network_Slot(server)->server->ClientCount(), 0);
  EXPECT_TRUE(peer.ClosedByOther());
  // The freed id is handed out again, lowest first.
  EXPECT_EQ(Real("network_create_socket", {NET_TYPE_TCP}), client);
}

TEST_F(NetFraming, DestroyingTheServerFromAClientsDataEventLeavesTheClientItsSlot) {
  Peer peer;
  const int32_t client = Connected(peer);
  double again = -2;
  NetOnEvent() = [&](const NetEvent& e) {
    if (e.Num("type") != NETWORK_EVENT_DATA || again != -2) return;
    Real("network_destroy", {double(server)});
    // Its port is free at once, though the server object outlives the event.
    again = Real("network_create_server_raw", {NET_TYPE_TCP, double(serverPort), 4});
  };
  peer.Send(Packet("a") + Packet("b"));
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) >= 1; }));
  ASSERT_GE(again, 0);
  EXPECT_EQ(Network_Slot(int32_t(again))->server->Port(), serverPort);
  Real("network_destroy", {again});
  EXPECT_FALSE(Network_Slot(server)->inUse);
  // The client stays as a free-standing socket that the step's poll reads.
  ASSERT_TRUE(Network_Slot(client)->inUse);
  EXPECT_FALSE(Network_Slot(client)->ownedByServer);
  NetOnEvent() = nullptr;
  peer.Send(Packet("c"));
  ASSERT_TRUE(PumpUntil([&] { return !NetEvents().empty() && NetEvents().back().payload == "c"; }));
}

}  // namespace
