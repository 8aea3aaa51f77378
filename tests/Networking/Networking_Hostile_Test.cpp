// Hostile peers against a greeting server: oversized and random headers,
// a peer that leaves mid-message, a thousand connects that leave at once.
// The server must drop the offenders, keep serving a good client throughout
// and hold no memory for any of them afterwards.
#include <random>

#include "Networking/Networking_TestSupport.h"

namespace {

class NetHostile : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    server = MakeServer("network_create_server", NET_TYPE_TCP, NET_MAX_CLIENTS, &port);
    ASSERT_GE(server, 0);
    good = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
    ASSERT_EQ(ConnectTo(good, port), 0);
    buffer = BufferWith("still here");
  }
  // The good client is still heard: one more data event with its bytes.
  void ExpectGoodClientServed() {
    const size_t before = EventsOfType(NETWORK_EVENT_DATA);
    ASSERT_EQ(Real("network_send_packet", {double(good), double(buffer), 10}), 22);
    ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) > before; }));
    EXPECT_EQ(NetEvents().back().payload, "still here");
  }
  // A peer that has answered the greeting.
  void Greet(Peer& peer) {
    ASSERT_TRUE(peer.ConnectTcp(port));
    ASSERT_TRUE(PumpUntil([&] { return Net_Available(peer.fd) >= NET_GREETING_SIZE; }));
    peer.Receive(NET_GREETING_SIZE);
    const size_t before = EventsOfType(NETWORK_EVENT_CONNECT);
    peer.Send(Answer());
    ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_CONNECT) > before; }));
    peer.Receive(NET_REPLY_SIZE);
  }
  int ClientCount() const { return Network_Slot(server)->server->ClientCount(); }

  int port = 0;
  int32_t server = -1, good = -1, buffer = -1;
};

TEST_F(NetHostile, OversizedAndOutOfRangeHeadersDropTheConnection) {
  const std::string bad[] = {
      Word(NET_FRAME_TAG) + Word(12) + Word(0xFFFFFFF0u),                        // ~4 GB
      Word(NET_FRAME_TAG) + Word(12) + Word(uint32_t(NET_MAX_MESSAGE)),          // just over the cap
      Word(NET_DEBUG_TAG) + Word(44) + Word(11),                                 // shorter than its header
      Word(NET_DEBUG_TAG) + Word(44) + Word(uint32_t(NET_MAX_MESSAGE) + 1),
  };
  for (const std::string& header : bad) {
    Peer peer;
    Greet(peer);
    const size_t disconnects = EventsOfType(NETWORK_EVENT_DISCONNECT);
    // The header arrives split, as a hostile peer may send it.
    peer.Send(header.substr(0, 6));
    Pump(3);
    peer.Send(header.substr(6));
    ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DISCONNECT) > disconnects; }));
    EXPECT_TRUE(peer.ClosedByOther());
    ExpectGoodClientServed();
  }
  EXPECT_NE(debug.find("bad packet header from 127.0.0.1, connection dropped"), std::string::npos);
  EXPECT_EQ(ClientCount(), 1);
}

TEST_F(NetHostile, RandomBytesAndAPeerLeavingMidMessage) {
  std::mt19937 random(46);
  for (int round = 0; round < 8; ++round) {
    Peer peer;
    Greet(peer);
    std::string noise(1 + random() % 3000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    if (round % 2) noise = Word(NET_FRAME_TAG) + Word(12) + Word(random() % 100000) + noise;  // framed, never finished
    peer.Send(noise);
    Pump(3);
    peer.Close();
    ASSERT_TRUE(PumpUntil([&] { return ClientCount() == 1; }));
    ExpectGoodClientServed();
  }
}

TEST_F(NetHostile, AThousandConnectsThatLeaveAtOnce) {
  ExpectGoodClientServed();  // the event map at its data-event size
  const int64_t blocks = LiveBlocksSinceSetUp();
  for (int i = 0; i < 1000; ++i) {
    Peer peer;
    ASSERT_TRUE(peer.ConnectTcp(port)) << i;
    peer.Close();
    // Accept, then see it gone.
    Network_Poll();
    Network_Poll();
    if (i % 100 == 0) ExpectGoodClientServed();
  }
  Pump(20);  // any connect still waiting to be accepted
  ASSERT_TRUE(PumpUntil([&] { return ClientCount() == 1; }));
  ExpectGoodClientServed();
  EXPECT_EQ(EventsOfType(NETWORK_EVENT_CONNECT), 1u);  // only the good client
  EXPECT_EQ(EventsOfType(NETWORK_EVENT_DISCONNECT), 0u);
  // Every refused or departed client is gone, with its memory.
  EXPECT_EQ(LiveBlocksSinceSetUp(), blocks);
}

}  // namespace
