// The socket server on loopback: the greeting both ways, refusal when full,
// wrong and split answers, disconnects, and UDP in both directions.
#include "Networking/Networking_TestSupport.h"
#include "Test_Wait.h"

namespace {

using Keys = std::vector<std::string>;

class NetServer : public NetworkTest {};

TEST_F(NetServer, AClientOfThisProcessIsGreetedAndAFullServerRefusesTheNext) {
  int port = 0;
  const int32_t server = MakeServer("network_create_server", NET_TYPE_TCP, 1, &port);
  ASSERT_EQ(server, 0);
  const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
  // The connect polls this process's server while it waits for the greeting.
  ASSERT_EQ(ConnectTo(socket, port), 0);
  ASSERT_EQ(EventsOfType(NETWORK_EVENT_CONNECT), 1u);
  const int32_t client = static_cast<int32_t>(NetEvents().back().Num("socket"));
  EXPECT_EQ(NetEvents().back().Num("id"), server);
  EXPECT_NE(debug.find("Socket Connected.\n"), std::string::npos);

  // A second client is sent the refusal and closed; the first stays.
  Peer second;
  ASSERT_TRUE(second.ConnectTcp(port));
  Pump(10);
  EXPECT_EQ(second.Receive(NET_REFUSAL_SIZE), std::string(NET_REFUSAL, NET_REFUSAL_SIZE));
  EXPECT_TRUE(second.ClosedByOther());
  EXPECT_NE(debug.find("Client Refused: 127.0.0.1\n"), std::string::npos);
  EXPECT_EQ(EventsOfType(NETWORK_EVENT_CONNECT), 1u);

  // Packets both ways: the server's client id and the client's socket id.
  const int32_t buffer = BufferWith("ping");
  EXPECT_EQ(Real("network_send_packet", {double(socket), double(buffer), 4}), 16);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 1; }));
  EXPECT_EQ(NetEvents().back().Num("id"), client);
  EXPECT_EQ(NetEvents().back().payload, "ping");
  EXPECT_EQ(Real("network_send_packet", {double(client), double(buffer), 4}), 16);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 2; }));
  EXPECT_EQ(NetEvents().back().Num("id"), socket);
  EXPECT_EQ(NetEvents().back().Num("port"), port);

  // The client leaves: a disconnect event with the listening port.
  Real("network_destroy", {double(socket)});
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DISCONNECT) == 1; }));
  const NetEvent& gone = NetEvents().back();
  EXPECT_EQ(gone.keys, (Keys{"id", "ip", "port", "socket", "type"}));
  EXPECT_EQ(gone.Num("socket"), client);
  EXPECT_EQ(gone.Num("port"), port);
  EXPECT_FALSE(Network_Slot(client)->inUse);
  EXPECT_EQ(Network_Slot(server)->server->ClientCount(), 0);
}

TEST_F(NetServer, AConnectFailsAtOnceOnARefusalOrAWrongGreeting) {
  int port = 0;
  MakeServer("network_create_server", NET_TYPE_TCP, 1, &port);
  const int32_t first = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
  const int32_t second = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
  ASSERT_EQ(ConnectTo(first, port), 0);
  // The connects' time-out is far away: a connect that waited for it
  // instead of failing on what the peer said would show.
  Real("network_set_config", {0, double(kTestWatchdogMs)});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ConnectTo(second, port), -1);  // the full server's refusal
  // A peer that greets with the wrong text.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = Peer::Loopback(0);
  socklen_t length = sizeof at;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
  std::thread impostor([listener] {
    const int fd = accept(listener, nullptr, nullptr);
    const char wrong[NET_GREETING_SIZE] = "VXNET GREETING 02";
    send(fd, wrong, sizeof wrong, MSG_NOSIGNAL);
    char c;
    recv(fd, &c, 1, 0);  // until the client closes
    close(fd);
  });
  EXPECT_EQ(ConnectTo(second, ntohs(at.sin_port)), -1);
  impostor.join();
  close(listener);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kTestWatchdog) << "a connect waited for its time-out";
  EXPECT_EQ(Network_Slot(second)->socket->m_handle, NET_NO_HANDLE);
}

TEST_F(NetServer, TheAnswerIsGatheredOverReadsAndAWrongOneIsDroppedWithoutEvents) {
  int port = 0;
  MakeServer("network_create_server", NET_TYPE_TCP, 4, &port);
  Peer good, wrong, early;
  ASSERT_TRUE(good.ConnectTcp(port));
  ASSERT_TRUE(wrong.ConnectTcp(port));
  ASSERT_TRUE(early.ConnectTcp(port));
  Pump(10);
  for (Peer* p : {&good, &wrong, &early})
    ASSERT_EQ(p->Receive(NET_GREETING_SIZE), std::string(NET_GREETING, NET_GREETING_SIZE));
  // The right answer in two halves.
  good.Send(Answer().substr(0, 7));
  Pump(5);
  EXPECT_EQ(EventsOfType(NETWORK_EVENT_CONNECT), 0u);
  good.Send(Answer().substr(7));
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_CONNECT) == 1; }));
  EXPECT_EQ(good.Receive(NET_REPLY_SIZE), Reply());
  // A wrong answer: dropped at once, no event.
  wrong.Send("not the answer!!");
  ASSERT_TRUE(PumpUntil([&] { return wrong.ClosedByOther(0); }));
  EXPECT_NE(debug.find("ERROR: login failed\n"), std::string::npos);
  // One that leaves before answering: no event either.
  early.Close();
  Pump(10);
  EXPECT_EQ(NetEvents().size(), 1u);
  // Slots 0 (server) and 1 (good) remain; the others were given back.
  int inUse = 0;
  for (int32_t id = 0; id < NETWORK_SLOTS; ++id) inUse += Network_Slot(id)->inUse;
  EXPECT_EQ(inUse, 2);
}

TEST_F(NetServer, ARawServerConnectsAtAcceptAndNeverGreets) {
  int port = 0;
  MakeServer("network_create_server_raw", NET_TYPE_TCP, 2, &port);
  Peer peer;
  ASSERT_TRUE(peer.ConnectTcp(port));
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_CONNECT) == 1; }));
  EXPECT_EQ(peer.Receive(1, 50), "");
  // A raw socket of this process connects without any greeting.
  const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
  EXPECT_EQ(ConnectTo(socket, port, true), 0);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_CONNECT) == 2; }));
  const int32_t buffer = BufferWith("raw bytes");
  EXPECT_EQ(Real("network_send_raw", {double(socket), double(buffer), 9}), 9);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 1; }));
  EXPECT_EQ(NetEvents().back().payload, "raw bytes");
}

TEST_F(NetServer, UdpDatagramsBothWays) {
  int port = 0;
  const int32_t server = MakeServer("network_create_server", NET_TYPE_UDP, 1, &port);
  ASSERT_GE(server, 0);
  const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_UDP}));
  const int32_t buffer = BufferWith("datagram");
  ScriptValue host = MakeString("127.0.0.1");
  auto sendUdp = [&](const char* name, int32_t from, double toPort) {
    return Call(name, {Value_MakeReal(from), host, Value_MakeReal(toPort), Value_MakeReal(buffer), Value_MakeReal(8)})
        .real;
  };
  // Framed: the server's event carries its own id, the payload without the
  // header and the sender's address and port.
  EXPECT_EQ(sendUdp("network_send_udp", socket, port), 20);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 1; }));
  const NetEvent first = NetEvents().back();
  EXPECT_EQ(first.Num("id"), server);
  EXPECT_EQ(first.payload, "datagram");
  EXPECT_EQ(first.text.at("ip"), "127.0.0.1");
  const int senderPort = static_cast<int>(first.Num("port"));
  EXPECT_NE(senderPort, port);
  // The server answers unframed to the sender; the socket's own event.
  EXPECT_EQ(sendUdp("network_send_udp_raw", server, senderPort), 8);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_DATA) == 2; }));
  EXPECT_EQ(NetEvents().back().Num("id"), socket);
  EXPECT_EQ(NetEvents().back().payload, "datagram");
  EXPECT_EQ(NetEvents().back().Num("port"), port);
  ReleaseValue(&host);
}

TEST_F(NetServer, NonBlockingConnectsEndInAnEvent) {
  int port = 0;
  MakeServer("network_create_server_raw", NET_TYPE_TCP, 2, &port);
  EXPECT_EQ(Real("network_set_config", {1, 1}), 0);
  const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
  EXPECT_EQ(ConnectTo(socket, port, true), 0);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_NONBLOCKING_CONNECT) == 1; }));
  NetEvent done;
  for (const NetEvent& e : NetEvents())
    if (e.Num("type") == NETWORK_EVENT_NONBLOCKING_CONNECT) done = e;
  EXPECT_EQ(done.keys, (Keys{"socket", "succeeded", "type"}));
  EXPECT_EQ(done.Num("socket"), socket);
  EXPECT_EQ(done.Num("succeeded"), 1);
  // Refused: a port nobody listens on fails at once.
  Peer probe;
  probe.HoldClosedPort();
  const int closedPort = probe.Port();
  EXPECT_EQ(ConnectTo(socket, closedPort, true), 0);
  ASSERT_TRUE(PumpUntil([&] { return EventsOfType(NETWORK_EVENT_NONBLOCKING_CONNECT) == 2; }));
  EXPECT_EQ(NetEvents().back().Num("succeeded"), 0);
}

TEST_F(NetServer, ABlockingConnectToAClosedPortOrAnUnknownHostFails) {
  Peer probe;
  probe.HoldClosedPort();
  const int closedPort = probe.Port();
  const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {NET_TYPE_TCP}));
  EXPECT_EQ(ConnectTo(socket, closedPort), -1);
  EXPECT_EQ(Network_Slot(socket)->socket->m_handle, NET_NO_HANDLE);
  ScriptValue empty = MakeString("");
  EXPECT_EQ(Call("network_connect", {Value_MakeReal(socket), empty, Value_MakeReal(closedPort)}).real,
            NET_ERROR_HOST_NOT_FOUND);
  ReleaseValue(&empty);
}

}  // namespace

namespace {

// Two hundred connects at once all get through the listen queue: each is
// greeted, and none had to send its request again (a connect the queue
// turns away is retried by the system a second later).
TEST_F(NetServer, TwoHundredSimultaneousConnectsAreAllGreeted) {
  int port = 0;
  ASSERT_GE(MakeServer("network_create_server", NET_TYPE_TCP, NET_MAX_CLIENTS, &port), 0);
  constexpr int kPeers = 200;
  std::vector<int> fds;
  const sockaddr_in to = Peer::Loopback(port);
  for (int i = 0; i < kPeers; ++i) {
    fds.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    connect(fds.back(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  std::vector<std::string> got(kPeers);
  auto greeted = [&] {
    int n = 0;
    for (int i = 0; i < kPeers; ++i) {
      char buf[NET_GREETING_SIZE];
      const ssize_t k = recv(fds[i], buf, sizeof buf - got[i].size(), MSG_DONTWAIT);
      if (k > 0) got[i].append(buf, size_t(k));
      n += got[i] == std::string(NET_GREETING, NET_GREETING_SIZE);
    }
    return n;
  };
  EXPECT_TRUE(PumpUntil([&] { return greeted() == kPeers; })) << greeted() << " of " << kPeers;
  uint32_t retried = 0;
  for (int fd : fds) {
    tcp_info info{};
    socklen_t size = sizeof info;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
    retried += info.tcpi_total_retrans;
  }
  EXPECT_EQ(retried, 0u) << "connects turned away by the listen queue";
  for (int fd : fds) close(fd);
}

}  // namespace
