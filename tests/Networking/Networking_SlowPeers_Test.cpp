// Peers on 127.0.0.1 that do not play along, against a running game that
// sends 64 KB a step: clients that never read, a server that never reads,
// silent connections ahead of a good client, a peer that leaves in the
// middle of a packet, a flood. The game runs with its frame wait on; in
// every case its 120 steps at room speed 60 run without any step waiting on
// a peer, every packet a peer reads is whole and in order, and what the
// connections held is given back. No peer does anything the steps could
// wait for until they are over, so a step that waited on one would wait
// until a watchdog, far above what the steps take on a loaded machine, cuts
// the peers off: the verdict is whether it had to, never the time taken.
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <mutex>
#include <regex>

#include "Game/Game_RunFixture.h"
#include "Game_Builtins.h"
#include "Networking/Networking_TestSupport.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Loop.h"
#include "Session/Session_State.h"
#include "Test_Wait.h"

using namespace cvx;

namespace {

constexpr int32_t kPayload = 65536;
constexpr int32_t kPacket = NET_HEADER_SIZE + kPayload;
// 120 steps at room speed 60 take 2 s. A step that waits on one of the
// silent peers waits for ever (or a greeting's answer time, 3 s, for each
// of dozens of them), so a watchdog a whole minute away tells it from any
// slowness of the machine.
constexpr int kWatchdogMs = kTestWatchdogMs;

// What the game does and what it saw.
struct NetGame {
  bool serve = true;  // a server sending to every client; else a client of peerPort
  int peerPort = 0;
  bool send = true;
  int32_t server = -1, socket = -1, buffer = -1;
  std::vector<int32_t> clients;                       // connected, in order
  std::map<int32_t, std::vector<uint32_t>> taken;     // per socket, the packets its sends took
  int refused = 0, disconnects = 0;
  uint32_t sequence = 0;
  // Data events: how many came in order as the peers' packets (the next
  // sequence number, that number's byte throughout); whether one did not.
  uint32_t received = 0;
  bool receivedOutOfForm = false;
};
NetGame g_net;
// The steps whose packet went out, for the peers' threads.
std::atomic<uint32_t> g_stepsSent{0};

LinkTable s_net;

// Whether the payload is packet n's: its number, then its low byte throughout.
bool IsPayloadOf(uint32_t n, const uint8_t* payload) {
  thread_local std::vector<uint8_t> filler(kPayload);
  std::memset(filler.data(), int(n & 255), filler.size());
  return Net_Word(payload) == n && std::memcmp(payload + 4, filler.data(), size_t(kPayload - 4)) == 0;
}

CVX_EVENT_IN(s_net, objNet, Create, 0) {
  g_net.buffer = ToInt(Builtin(self, other, vxf_buffer_create, kPayload, BUFFER_FIXED, 1));
  if (g_net.serve) {
    g_net.server = ToInt(Builtin(self, other, vxf_network_create_server, NET_TYPE_TCP, 0, NET_MAX_CLIENTS));
  } else {
    g_net.socket = ToInt(Builtin(self, other, vxf_network_create_socket, NET_TYPE_TCP));
    Builtin(self, other, vxf_network_connect_raw, g_net.socket, "127.0.0.1", g_net.peerPort);
  }
}

// The step's packet to every client (or to the server): its sequence
// number, then that number's low byte throughout.
CVX_EVENT_IN(s_net, objNet, Step, 0) {
  if (!g_net.send) return;
  const uint32_t n = ++g_net.sequence;
  Builtin(self, other, vxf_buffer_fill, g_net.buffer, 0, BUFFER_U8, double(n & 255), kPayload);
  Builtin(self, other, vxf_buffer_poke, g_net.buffer, 0, BUFFER_U32, double(n));
  const std::vector<int32_t> to = g_net.serve ? g_net.clients : std::vector<int32_t>{g_net.socket};
  for (int32_t s : to) {
    if (Num(Builtin(self, other, vxf_network_send_packet, s, g_net.buffer, kPayload)) == kPacket)
      g_net.taken[s].push_back(n);
    else
      ++g_net.refused;
  }
  g_stepsSent = n;
}

CVX_EVENT_IN(s_net, objNet, Other, 68) {
  const Local map = Var(*self, vxv_async_load);
  const int type = ToInt(Builtin(self, other, vxf_ds_map_find_value, map, "type"));
  const int32_t socket = ToInt(Builtin(self, other, vxf_ds_map_find_value, map, "socket"));
  if (type == NETWORK_EVENT_CONNECT) g_net.clients.push_back(socket);
  if (type == NETWORK_EVENT_DISCONNECT) {
    std::erase(g_net.clients, socket);
    ++g_net.disconnects;
  }
  if (type == NETWORK_EVENT_DATA) {
    const IBuffer* b = Buffer_Get(ToInt(Builtin(self, other, vxf_ds_map_find_value, map, "buffer")));
    const uint32_t n = g_net.received + 1;
    if (b && b->Size() == kPayload && IsPayloadOf(n, b->Data()))
      g_net.received = n;
    else
      g_net.receivedOutOfForm = true;
  }
}

// A stream of the game's packets as a peer reads it: each must be whole (the
// header, the sequence number, that number's byte throughout) and come
// after the one before.
struct PacketStream {
  void Feed(const char* bytes, size_t n) {
    pending.append(bytes, n);
    size_t at = 0;
    while (!broken && pending.size() - at >= size_t(kPacket)) {
      const auto* p = reinterpret_cast<const uint8_t*>(pending.data() + at);
      const uint32_t n = Net_Word(p + NET_HEADER_SIZE);
      broken = Net_Word(p) != NET_FRAME_TAG || Net_Word(p + 4) != uint32_t(NET_HEADER_SIZE) ||
               Net_Word(p + 8) != uint32_t(kPayload) || (!sequence.empty() && n <= sequence.back()) ||
               !IsPayloadOf(n, p + NET_HEADER_SIZE);
      if (!broken) sequence.push_back(n);
      whole = sequence.size();
      at += size_t(kPacket);
    }
    pending.erase(0, at);
  }
  std::string pending;
  std::vector<uint32_t> sequence;
  bool broken = false;
  std::atomic<size_t> whole{0};  // sequence.size(), for the stepping thread while a peer's thread feeds it
};

// Resets the peers' connections after ms unless disarmed first, so a game
// blocked in a send to them, or waiting for their answer, is let go; the
// test then fails on Fired(). The descriptor then names a fresh socket, so
// the test's own close stays safe. It is disarmed once the steps are over.
class Watchdog {
 public:
  explicit Watchdog(int ms) : m_thread([this, ms] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (m_stop) return;
    m_fired = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int fd : m_fds) {
      const linger reset{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      const int fresh = socket(AF_INET, SOCK_STREAM, 0);
      dup2(fresh, fd);
      close(fresh);
    }
  }) {}
  ~Watchdog() { Disarm(); }
  void Disarm() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  void Watch(int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fds.push_back(fd);
  }
  // Whether it cut the peers off: a step waited on one of them.
  bool Fired() const { return m_fired; }

 private:
  std::atomic<bool> m_stop{false}, m_fired{false};
  std::mutex m_mutex;
  std::vector<int> m_fds;
  std::thread m_thread;
};

// A peer's own thread, asked to stop and joined when it goes.
class PeerThread {
 public:
  explicit PeerThread(std::function<void(const std::atomic<bool>& stop)> body)
      : m_thread([this, body = std::move(body)] {
          body(m_stop);
          m_done = true;
        }) {}
  ~PeerThread() { Join(); }
  PeerThread(const PeerThread&) = delete;
  PeerThread& operator=(const PeerThread&) = delete;
  void AskToStop() { m_stop = true; }
  bool Done() const { return m_done; }
  void Join() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false}, m_done{false};
  std::thread m_thread;
};

// Reads what the peer is sent into the stream until stopped or closed.
void ReadInto(const Peer& peer, PacketStream& stream, const std::atomic<bool>& stop) {
  std::vector<char> chunk(1 << 20);
  while (!stop) {
    if (!Net_WaitReadable(peer.fd, 5)) continue;
    const ssize_t n = recv(peer.fd, chunk.data(), chunk.size(), 0);
    if (n <= 0) return;
    stream.Feed(chunk.data(), size_t(n));
  }
}

class NetSlowPeers : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    g_net = NetGame{};
    g_stepsSent = 0;
    Console_ForgetBoundedLines();  // each test a process of its own to the line counts
  }
  void TearDown() override {
    GameRunTest::TearDown();
    g_net = NetGame{};
  }
  bool StartGame() {
    vxbuilder::GameDef g;
    vxbuilder::ObjectDef o;
    o.name = "objNet";
    o.events.push_back({0, 0, g.AddCode("Object_objNet_Create_0")});
    o.events.push_back({3, 0, g.AddCode("Object_objNet_Step_0")});
    o.events.push_back({7, NETWORK_EVENT, g.AddCode("Object_objNet_Other_68")});
    g.objects.push_back(o);
    vxbuilder::RoomDef r;
    r.name = "rmNet";
    r.speed = 60;
    r.instances.push_back({0, 0, 0, 0, -1});
    g.rooms.push_back(r);
    return Start(g, s_net);
  }
  vxServer* Server() const { return Network_Slot(g_net.server)->server; }
  // Steps at the room's speed, the frame wait on.
  void PacedSteps(int n) {
    Loop_SetFrameWait(true);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(Step());
    Loop_SetFrameWait(false);
    Loop_ResetClock();
  }
  // Steps without the wait until pred holds (false once the watchdog runs out).
  bool StepUntil(const std::function<bool()>& pred) {
    return PollUntil(pred, [this] {
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
  }
  // Connects the peers (the first ones with the receive buffers given) and
  // answers the game server's greeting for each.
  void Greet(std::vector<Peer>& peers, std::vector<int> receiveBuffers = {}) {
    const size_t before = g_net.clients.size();
    for (size_t i = 0; i < peers.size(); ++i) {
      Peer& p = peers[i];
      p.fd = socket(AF_INET, SOCK_STREAM, 0);
      if (i < receiveBuffers.size())
        setsockopt(p.fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffers[i], sizeof receiveBuffers[i]);
      const sockaddr_in to = Peer::Loopback(Server()->Port());
      ASSERT_EQ(connect(p.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    }
    ASSERT_TRUE(StepUntil([&] {
      return std::all_of(peers.begin(), peers.end(), [](const Peer& p) { return Net_Available(p.fd) >= NET_GREETING_SIZE; });
    }));
    for (Peer& p : peers) {
      ASSERT_EQ(p.Receive(NET_GREETING_SIZE), std::string(NET_GREETING, NET_GREETING_SIZE));
      p.Send(Answer());
    }
    ASSERT_TRUE(StepUntil([&] { return g_net.clients.size() == before + peers.size(); }));
    for (Peer& p : peers) ASSERT_EQ(p.Receive(NET_REPLY_SIZE), Reply());
  }
  // Reads what each peer is sent, the game stepping (its poll sends what
  // waits), until every stream holds what the game's sends took.
  void Drain(std::vector<Peer*> peers, std::vector<PacketStream>& streams, std::vector<size_t> counts) {
    const auto end = std::chrono::steady_clock::now() + kTestWatchdog;
    std::vector<char> chunk(1 << 20);
    auto done = [&] {
      for (size_t i = 0; i < peers.size(); ++i)
        if (streams[i].sequence.size() < counts[i] && !streams[i].broken) return false;
      return true;
    };
    while (!done() && std::chrono::steady_clock::now() < end) {
      Step();
      for (size_t i = 0; i < peers.size(); ++i) {
        ssize_t n;
        while ((n = recv(peers[i]->fd, chunk.data(), chunk.size(), MSG_DONTWAIT)) > 0) streams[i].Feed(chunk.data(), size_t(n));
      }
    }
  }
  static constexpr int kSmallReceiveBuffer = 32768;
  static int64_t LiveBytes() { return MemoryManager_Stats().liveBytes; }
};

TEST_F(NetSlowPeers, SixtyClientsThatNeverReadAndOneThatDoes) {
  ASSERT_TRUE(StartGame());
  std::vector<Peer> silent(60);
  std::vector<Peer> reader(1);
  Greet(silent);
  Greet(reader);
  Watchdog watchdog(kWatchdogMs);
  for (Peer& p : silent) watchdog.Watch(p.fd);
  const int64_t held = LiveBytes();

  // The reader takes what it is sent as it comes; the others never read.
  PacketStream readerStream;
  PeerThread readerThread([&](const std::atomic<bool>& stop) { ReadInto(reader[0], readerStream, stop); });
  PacedSteps(120);
  // Every send went or waits whole; the queues keep to their bound.
  ASSERT_TRUE(StepUntil([] { return g_net.refused > 0; }));
  watchdog.Disarm();
  EXPECT_FALSE(watchdog.Fired()) << "a step waited on a silent client";
  for (int32_t client : g_net.clients)
    EXPECT_LE(Network_Slot(client)->socket->Queued(), NET_SEND_QUEUE_LIMIT);
  // Which queue fills first depends on how the system sized each socket's
  // buffers (it shrinks them under memory pressure), so any may; each full
  // queue is reported once while it stays full.
  const std::regex fullLine("Network: send queue of socket ([0-9]+) \\(127\\.0\\.0\\.1\\) is full");
  std::map<std::string, int> reports;  // by socket
  for (auto it = std::sregex_iterator(debug.begin(), debug.end(), fullLine); it != std::sregex_iterator(); ++it)
    ++reports[(*it)[1].str()];
  EXPECT_FALSE(reports.empty());
  for (const auto& [socket, count] : reports) EXPECT_EQ(count, 1) << "socket " << socket << ": once while it stays full";
  g_net.send = false;
  // The reader has all it was sent.
  const size_t sentToReader = g_net.taken[g_net.clients.back()].size();
  EXPECT_TRUE(StepUntil([&] { return readerStream.whole >= sentToReader || readerThread.Done(); }));
  readerThread.Join();
  EXPECT_FALSE(readerStream.broken);
  EXPECT_EQ(readerStream.sequence, g_net.taken[g_net.clients.back()]);

  // Three of the silent ones read at last: all they were sent, whole and in
  // order, including what waited in the queues.
  std::vector<PacketStream> streams(3);
  Drain({&silent[0], &silent[1], &silent[2]}, streams,
        {g_net.taken[g_net.clients[0]].size(), g_net.taken[g_net.clients[1]].size(), g_net.taken[g_net.clients[2]].size()});
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(streams[i].broken) << i;
    EXPECT_EQ(streams[i].sequence, g_net.taken[g_net.clients[i]]) << i;
  }
  // All leave: the server lets every connection go, queues and all.
  for (Peer& p : silent) p.Close();
  reader[0].Close();
  ASSERT_TRUE(StepUntil([&] { return Server()->ClientCount() == 0; }));
  EXPECT_EQ(g_net.disconnects, 61);
  EXPECT_LT(LiveBytes() - held, 65536) << "what the queues held is given back";
}

TEST_F(NetSlowPeers, AServerThatNeverReads) {
  Peer listener;
  listener.fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = Peer::Loopback(0);
  ASSERT_EQ(bind(listener.fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  // Taken on by the accepted socket.
  setsockopt(listener.fd, SOL_SOCKET, SO_RCVBUF, &kSmallReceiveBuffer, sizeof kSmallReceiveBuffer);
  ASSERT_EQ(listen(listener.fd, 4), 0);
  g_net.serve = false;
  g_net.peerPort = listener.Port();
  ASSERT_TRUE(StartGame());
  Peer server;
  server.fd = accept(listener.fd, nullptr, nullptr);
  ASSERT_GE(server.fd, 0);
  Watchdog watchdog(kWatchdogMs);
  watchdog.Watch(server.fd);

  PacedSteps(120);
  ASSERT_TRUE(StepUntil([] { return g_net.refused > 0; }));
  watchdog.Disarm();
  EXPECT_FALSE(watchdog.Fired()) << "a step waited on the server";
  EXPECT_LE(Network_Slot(g_net.socket)->socket->Queued(), NET_SEND_QUEUE_LIMIT);
  EXPECT_NE(debug.find("Network: send queue of socket 0 (127.0.0.1) is full"), std::string::npos) << debug;
  g_net.send = false;

  // The server reads at last: every packet the sends took, whole and in order.
  std::vector<PacketStream> streams(1);
  Drain({&server}, streams, {g_net.taken[g_net.socket].size()});
  EXPECT_FALSE(streams[0].broken);
  EXPECT_EQ(streams[0].sequence, g_net.taken[g_net.socket]);
  EXPECT_GT(streams[0].sequence.size(), 60u);
  EXPECT_EQ(Network_Slot(g_net.socket)->socket->Queued(), 0);
}

TEST_F(NetSlowPeers, SilentConnectionsDoNotKeepAGoodClientOut) {
  ASSERT_TRUE(StartGame());
  g_net.send = false;
  std::vector<Peer> silent(63);
  const auto first = std::chrono::steady_clock::now();
  Watchdog watchdog(kWatchdogMs);
  for (Peer& p : silent) {
    ASSERT_TRUE(p.ConnectTcp(Server()->Port()));
    watchdog.Watch(p.fd);
  }
  ASSERT_TRUE(StepUntil([] { return Network_Slot(0)->server->PendingCount() == 63; }));

  // A good client behind them is greeted, connected and served.
  std::vector<Peer> good(1);
  Greet(good);
  ASSERT_EQ(g_net.clients.size(), 1u);
  g_net.send = true;
  PacketStream stream;
  PeerThread readerThread([&](const std::atomic<bool>& stop) { ReadInto(good[0], stream, stop); });
  PacedSteps(120);
  g_net.send = false;
  const size_t sent = g_net.taken[g_net.clients[0]].size();
  EXPECT_TRUE(StepUntil([&] { return stream.whole >= sent || readerThread.Done(); }));
  readerThread.Join();
  // Steps that waited on the silent ones' answers would have waited until
  // the watchdog cut them off (or 3 s for each of them).
  EXPECT_FALSE(watchdog.Fired()) << "a step waited on a silent connection";
  watchdog.Disarm();
  EXPECT_FALSE(stream.broken);
  EXPECT_EQ(stream.sequence, g_net.taken[g_net.clients[0]]);
  EXPECT_GE(stream.sequence.size(), 120u);

  // The silent ones are closed once their answer is overdue.
  ASSERT_TRUE(StepUntil([] { return Network_Slot(0)->server->PendingCount() == 0; }));
  EXPECT_GE(std::chrono::steady_clock::now() - first, std::chrono::milliseconds(NET_ANSWER_WAIT_MS));
  for (Peer& p : silent) {
    EXPECT_EQ(p.Receive(NET_GREETING_SIZE), std::string(NET_GREETING, NET_GREETING_SIZE));
    EXPECT_TRUE(p.ClosedByOther(0));
  }
  EXPECT_NE(debug.find("Client 127.0.0.1 did not answer the greeting in time\n"), std::string::npos);
  EXPECT_EQ(Server()->ClientCount(), 1);
  EXPECT_EQ(g_net.disconnects, 0);
}

TEST_F(NetSlowPeers, APeerThatLeavesInTheMiddleOfAQueuedPacket) {
  ASSERT_TRUE(StartGame());
  std::vector<Peer> peers(2);
  Greet(peers, {kSmallReceiveBuffer});
  const int32_t leaving = g_net.clients[0];
  PacketStream leaverStream, readerStream;
  // Reads nothing for 90 steps (5.9 MB, past what the system buffers: its
  // packets queue up in the game), then on until it has two packets whole
  // and is in the middle of one, and leaves.
  PeerThread leaver([&](const std::atomic<bool>& stop) {
    while (!stop && g_stepsSent < 90) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<char> chunk(1 << 20);
    while (!stop && (leaverStream.sequence.size() < 2 || leaverStream.pending.empty())) {
      const ssize_t n = Net_WaitReadable(peers[0].fd, 5) ? recv(peers[0].fd, chunk.data(), chunk.size(), 0) : 0;
      if (n > 0) leaverStream.Feed(chunk.data(), size_t(n));
    }
    peers[0].Close();
  });
  PeerThread reader([&](const std::atomic<bool>& stop) { ReadInto(peers[1], readerStream, stop); });
  PacedSteps(120);
  g_net.send = false;
  EXPECT_TRUE(StepUntil([&] { return leaver.Done() && g_net.disconnects == 1; }));
  const size_t sent = g_net.taken[g_net.clients.back()].size();
  EXPECT_TRUE(StepUntil([&] { return readerStream.whole >= sent || reader.Done(); }));
  leaver.Join();
  reader.Join();
  EXPECT_EQ(g_net.disconnects, 1);
  EXPECT_EQ(g_net.clients, std::vector<int32_t>{g_net.clients.back()});
  EXPECT_NE(g_net.clients[0], leaving);
  EXPECT_FALSE(leaverStream.broken);
  EXPECT_GT(leaverStream.sequence.size(), 1u);
  EXPECT_FALSE(leaverStream.pending.empty()) << "it left in the middle of a packet";
  EXPECT_FALSE(readerStream.broken);
  EXPECT_EQ(readerStream.sequence, g_net.taken[g_net.clients[0]]);
  EXPECT_GE(readerStream.sequence.size(), 120u);
  EXPECT_EQ(Server()->ClientCount(), 1);
}

TEST_F(NetSlowPeers, AFloodOfPacketsKeepsItsOrderAndTheStepsTheirSpeed) {
  ASSERT_TRUE(StartGame());
  g_net.send = false;
  std::vector<Peer> flooder(1);
  Greet(flooder);
  Watchdog watchdog(kWatchdogMs);
  watchdog.Watch(flooder[0].fd);
  // Packets of the stream's form, as fast as the socket takes them.
  std::atomic<uint32_t> flooded{0};
  PeerThread flood([&](const std::atomic<bool>& stop) {
    std::string packet;
    for (uint32_t n = 1; !stop; ++n) {
      std::string payload = std::string(size_t(kPayload), char(n));
      payload.replace(0, 4, Word(n));
      packet = Packet(payload);
      for (size_t sent = 0; sent < packet.size() && !stop;) {
        const ssize_t k = send(flooder[0].fd, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (k <= 0) return;
        sent += size_t(k);
      }
      flooded = n;
    }
  });
  // The flood is on before the steps start. It never ends, so a step that
  // read until the socket was empty would not end before the watchdog cut
  // the flooder off.
  ASSERT_TRUE(WaitUntil([&] { return flooded >= 4 || flood.Done(); }));
  PacedSteps(120);
  const bool cutOff = watchdog.Fired();
  EXPECT_GE(g_net.received, 4u) << "what the flooder had sent before the steps came in";
  flood.AskToStop();
  StepUntil([&] { return flood.Done(); });  // its last send may wait for the game to read
  flood.Join();
  watchdog.Disarm();
  EXPECT_FALSE(cutOff) << "a step waited on the flood";
  EXPECT_FALSE(g_net.receivedOutOfForm) << "whole and in order, up to packet " << g_net.received;
}

}  // namespace
