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

// Floods of connections cannot fill the debug console (or a -debugoutput
// file): each line a peer can cause is written at most ten times in the
// process (the clock stands still here, so no later line is due), every line
// ends its line, and how many were left out is reported when the network
// shuts down. A peer that comes back is no new peer to the counts.
size_t CountOf(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

TEST_F(NetHostile, ConnectionFloodsWriteABoundedNumberOfLines) {
  Console_SetLineClock([] { return int64_t{5000000}; });
  Console_ForgetBoundedLines();
  debug.clear();
  // Greeted, then a wrong answer: "ERROR: login failed" each time.
  constexpr int kWrong = 300;
  for (int i = 0; i < kWrong; ++i) {
    Peer peer;
    ASSERT_TRUE(peer.ConnectTcp(port)) << i;
    ASSERT_TRUE(PumpUntil([&] { return Net_Available(peer.fd) >= NET_GREETING_SIZE; })) << i;
    peer.Receive(NET_GREETING_SIZE);
    peer.Send(std::string(NET_ANSWER_SIZE, 'x'));
    ASSERT_TRUE(PumpUntil([&] { return peer.ClosedByOther(0); })) << i;
  }
  // Connect and reset at once, as fast as the loop goes.
  for (int i = 0; i < 2000; ++i) {
    Peer peer;
    ASSERT_TRUE(peer.ConnectTcp(port)) << i;
    linger hard{1, 0};
    setsockopt(peer.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    peer.Close();
    if (i % 8 == 0) Network_Poll();
  }
  Pump(50);
  // A raw server: a line when each client comes and one when it goes.
  int rawPort = 0;
  const int32_t raw = MakeServer("network_create_server_raw", NET_TYPE_TCP, NET_MAX_CLIENTS, &rawPort);
  ASSERT_GE(raw, 0);
  constexpr int kVisits = 300;
  for (int i = 0; i < kVisits; ++i) {
    Peer peer;
    ASSERT_TRUE(peer.ConnectTcp(rawPort)) << i;
    const size_t comes = EventsOfType(NETWORK_EVENT_CONNECT);
    ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_CONNECT) > comes; })) << i;
    peer.Close();
    const size_t goes = EventsOfType(NETWORK_EVENT_DISCONNECT);
    ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DISCONNECT) > goes; })) << i;
  }
  ExpectGoodClientServed();

  EXPECT_EQ(CountOf(debug, "ERROR: login failed\n"), 10u);
  EXPECT_LE(CountOf(debug, "send error"), 10u);
  EXPECT_EQ(CountOf(debug, "send error"), CountOf(debug, "send error\n"));
  EXPECT_EQ(CountOf(debug, "Connected: 127.0.0.1\n"), 10u);
  EXPECT_EQ(CountOf(debug, "Disconnected: 127.0.0.1\n"), 10u);
  size_t lines = CountOf(debug, "\n");
  EXPECT_LE(lines, 100u) << debug.substr(0, 2000);
  // The rest is counted, not lost.
  debug.clear();
  Network_FreeAll();
  EXPECT_NE(debug.find("(290 lines like \"ERROR: login failed\" were left out)\n"), std::string::npos) << debug;
  EXPECT_NE(debug.find("(290 lines like \"Client(%d) Connected: %s\" were left out)\n"), std::string::npos) << debug;
  EXPECT_NE(debug.find("(290 lines like \"Client(%d) Disconnected: %s\" were left out)\n"), std::string::npos)
      << debug;
  Console_SetLineClock(nullptr);
  Console_ForgetBoundedLines();
}

}  // namespace
