#pragma once
// The network tests' fixture: the built-ins registered, every network event
// recorded (its map's keys in order and the payload of a data event), and
// plain blocking peers on 127.0.0.1 to play the other end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Function/Function_TestSupport.h"
#include "Function/Function_Networking.h"
#include "IO/IO_Async.h"
#include "Networking/Networking_Main.h"
#include "Networking/Networking_Server.h"
#include "Networking/Networking_Socket.h"
#include "Networking/Networking_Wire.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Test_Wait.h"

struct NetEvent {
  std::vector<std::string> keys;             // sorted
  std::map<std::string, std::string> text;   // every value as text
  std::string payload;                       // a data event's buffer bytes
  double Num(const std::string& key) const { return text.count(key) ? std::stod(text.at(key)) : -999; }
};

inline std::vector<NetEvent>& NetEvents() {
  static std::vector<NetEvent> events;
  return events;
}
// Runs after each recorded event (a script's reaction); may be empty.
inline std::function<void(const NetEvent&)>& NetOnEvent() {
  static std::function<void(const NetEvent&)> fn;
  return fn;
}

inline void NetRecord(bool) {
  NetEvent e;
  if (CDS_Map* m = DsMap_Get(AsyncLoadIndex)) {
    for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n)) {
      const std::string key = n->entry.key.str;
      e.keys.push_back(key);
      const ScriptValue& v = n->entry.value;
      e.text[key] = v.Kind() == VALUE_STRING ? std::string(v.str ? v.str : "") : std::to_string(v.real);
    }
  }
  std::sort(e.keys.begin(), e.keys.end());
  if (e.Num("type") == NETWORK_EVENT_DATA) {
    if (IBuffer* b = Buffer_Get(static_cast<int>(e.Num("buffer"))))
      e.payload.assign(reinterpret_cast<const char*>(b->Data()), static_cast<size_t>(b->Size()));
  }
  NetEvents().push_back(e);
  if (NetOnEvent()) NetOnEvent()(e);
}

// A blocking peer on 127.0.0.1.
class Peer {
 public:
  Peer() = default;
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  bool ConnectTcp(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a = Loopback(port);
    return connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // A TCP port held but not listened on: connects to it are refused.
  void HoldClosedPort() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  void OpenUdp() {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  int Port() const {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
  }
  void Send(const std::string& bytes) const { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Up to count bytes, waiting at most ms for each read; fewer when the peer
  // closes or the time runs out (by default only a watchdog against hangs).
  std::string Receive(size_t count, int ms = kTestWatchdogMs) const {
    std::string out;
    while (out.size() < count) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) break;
      char buf[65536];
      const ssize_t n = recv(fd, buf, std::min(sizeof buf, count - out.size()), 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // Whether the other end closed (a read gives 0 within ms; 0 looks once).
  bool ClosedByOther(int ms = kTestWatchdogMs) const {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  static sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  int fd = -1;
};

inline std::string Word(uint32_t w) {
  uint8_t b[4];
  Net_PutWord(b, w);
  return std::string(reinterpret_cast<char*>(b), 4);
}
// A framed packet as the wire carries it.
inline std::string Packet(const std::string& payload) {
  return Word(NET_FRAME_TAG) + Word(NET_HEADER_SIZE) + Word(static_cast<uint32_t>(payload.size())) + payload;
}
inline std::string Answer() {
  uint8_t a[NET_ANSWER_SIZE];
  Net_MakeAnswer(a);
  return std::string(reinterpret_cast<char*>(a), sizeof a);
}
inline std::string Reply() {
  uint8_t r[NET_REPLY_SIZE];
  Net_MakeReply(r);
  return std::string(reinterpret_cast<char*>(r), sizeof r);
}

class NetworkTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debug);
    Console_ForgetBoundedLines();  // each test a process of its own to the line counts
    Network_Reset();  // network_set_config's settings at their start values
    Function_Networking_Register();
    Network_SetDispatcher(NetRecord);
    NetEvents().clear();
    NetOnEvent() = nullptr;
  }
  void TearDown() override {
    Network_Reset();
    Network_SetDispatcher(nullptr);
    NetOnEvent() = nullptr;
    Buffer_FreeAll();
    DsMap_FreeAll();
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    BuiltinTest::TearDown();
  }
  // Polls the network (as the step does) until pred holds (false once the
  // watchdog runs out).
  bool PumpUntil(const std::function<bool()>& pred) {
    return PollUntil(pred, [] {
      Network_Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
  }
  // Polls a few times so that whatever is on its way is handled.
  void Pump(int times = 20) {
    for (int i = 0; i < times; ++i) {
      Network_Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  size_t EventsOfType(int type) const {
    size_t n = 0;
    for (const NetEvent& e : NetEvents()) n += e.Num("type") == type;
    return n;
  }
  // A server made through the built-in; its listening port.
  int32_t MakeServer(const char* builtin, int type, int maxClients, int* port) {
    const int32_t id = static_cast<int32_t>(Real(builtin, {double(type), 0, double(maxClients)}));
    const NetworkSlot* slot = Network_Slot(id);
    *port = slot && slot->server ? slot->server->Port() : 0;
    return id;
  }
  double ConnectTo(int32_t socket, int port, bool raw = false) {
    ScriptValue host = MakeString("127.0.0.1");
    const double rc = Call(raw ? "network_connect_raw" : "network_connect",
                           {Value_MakeReal(socket), host, Value_MakeReal(port)})
                          .real;
    ReleaseValue(&host);
    return rc;
  }
  // A fixed buffer holding the bytes.
  int32_t BufferWith(const std::string& bytes) {
    const int index = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
    std::memcpy(Buffer_Get(index)->Data(), bytes.data(), bytes.size());
    return index;
  }

  std::string debug;
};
