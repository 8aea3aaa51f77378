#pragma once
// vxSocket: the one socket class. A TCP or UDP endpoint that the network
// built-ins hand out as socket ids, that a server uses for its listening
// socket and for every accepted client, and that the remote debugger reuses.
//
// Receiving TCP data reassembles framed messages (Networking_Wire.h): a
// header is gathered whole, even over several reads, before it is read; a
// header announcing more than NET_MAX_MESSAGE drops the connection; the
// buffer grows only as the announced bytes really arrive. Data without a
// header is passed through as it comes. One poll reads at most
// NET_READ_PER_POLL bytes of a connection, so a peer that never pauses
// cannot hold the step.
//
// Sending never waits: every handle is non-blocking. What the system does
// not take at once waits whole in the connection's send queue and goes out,
// in order, from the step's poll as the peer reads; a packet is never cut.
// The queue holds at most NET_SEND_QUEUE_LIMIT bytes: a send that would
// pass it is refused at once (-1, one console line until a send goes again),
// except that an empty queue takes one send of any size.
//
// Lifetime: a socket may be asked to go while one of its own reads or waits
// is delivering an event (a script destroying it from its data event). Such
// a request only closes it and marks it doomed; it is deleted when the last
// NetHold on it ends (Net_Release).
#include <netinet/in.h>

#include <cstdint>

#include "Networking/Networking_Platform.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_AreaState.h"

class IBuffer;
class vxServer;

constexpr int32_t NET_TYPE_TCP = 0;
constexpr int32_t NET_TYPE_UDP = 1;
constexpr int32_t NET_TYPE_BLUETOOTH = 2;

constexpr int32_t NET_STATE_IDLE = 0;
constexpr int32_t NET_STATE_GREETED = 1;  // accepted, waiting for the answer
constexpr int32_t NET_STATE_CONNECTED = 2;
constexpr int32_t NET_STATE_DISCONNECTED = 3;

constexpr int32_t NET_RECEIVE_SOCKET = 65536;  // a socket of the socket table
constexpr int32_t NET_RECEIVE_CLIENT = 4096;   // an accepted client
constexpr int32_t NET_GREETING_WAIT_MS = 5000;
constexpr int32_t NET_SEND_QUEUE_LIMIT = 4 << 20;  // bytes waiting on one connection
constexpr int32_t NET_READ_PER_POLL = 4 << 20;     // bytes one poll reads of a connection
constexpr int32_t NET_UDP_GROWTH = 32768;

constexpr int32_t NET_CONNECT_TIMEOUT_MS = 5000;  // the start value
// Process-wide settings (network_set_config) and the last connect or
// resolution result (cleared whenever a socket is made). Any area reads
// them; only the functions below write them.
struct NetSettings {
  int32_t connectTimeoutMs = NET_CONNECT_TIMEOUT_MS;
  bool nonBlockingConnect = false;
  int32_t lastResult = 0;
  bool debugDump = false;  // hex dumps of everything sent and received ("-networkdebug")
  bool operator==(const NetSettings&) const = default;
};
extern AreaState<NetSettings, "Networking"> Net_Settings;
inline constexpr const int32_t& Net_ConnectTimeoutMs = Net_Settings->connectTimeoutMs;
inline constexpr const bool& Net_NonBlockingConnect = Net_Settings->nonBlockingConnect;
inline constexpr const int32_t& Net_LastResult = Net_Settings->lastResult;
inline constexpr const bool& Net_DebugDump = Net_Settings->debugDump;
void Net_SetConnectTimeout(int32_t ms);
void Net_SetNonBlockingConnect(bool nonBlocking);
void Net_SetDebugDump(bool dump);

// Deferred deletion shared by sockets and servers.
class NetObject {
 public:
  static void* operator new(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, true); }
  static void operator delete(void* block) { MemoryManager_Free(block); }
  virtual ~NetObject() = default;
  bool Doomed() const { return m_doomed; }
  int32_t m_busy = 0;
  bool m_doomed = false;
};
// Deletes the object now, or when its last hold ends.
void Net_Release(NetObject* object);
// Keeps an object alive for a scope.
class NetHold {
 public:
  explicit NetHold(NetObject* object) : m_object(object) { ++m_object->m_busy; }
  ~NetHold();
  NetHold(const NetHold&) = delete;
  NetHold& operator=(const NetHold&) = delete;

 private:
  NetObject* m_object;
};

class vxSocket : public NetObject {
 public:
  explicit vxSocket(int32_t type);
  // An accepted connection: takes the handle, the peer's address and a
  // NET_RECEIVE_CLIENT receive buffer.
  vxSocket(int32_t type, NetHandle accepted, const sockaddr_in& peer);
  ~vxSocket() override;
  vxSocket(const vxSocket&) = delete;
  vxSocket& operator=(const vxSocket&) = delete;

  // Gives the socket a receive buffer of at least size bytes.
  void SetReceiveBuffer(int32_t size);
  // The listening handle of a server: a stream socket with no-delay,
  // lingering off and address reuse, or a datagram socket; non-blocking;
  // the time-outs applied. False when no handle could be made.
  bool CreateSocket();
  // A datagram handle for a UDP socket of the socket table.
  void OpenUDP();
  // Closes the handle (a full shutdown first) and forgets a half-read
  // message and a pending connect.
  void Close();

  // 0, -1 when the connect fails, or a NET_ERROR_ code when the host cannot
  // be resolved.
  int ConnectRaw(const char* host, int port);
  // ConnectRaw and the greeting; the greeting is gathered until whole or
  // NET_GREETING_WAIT_MS pass. Servers of this process are polled while it
  // waits.
  int Connect(const char* host, int port);
  // Finishes a pending non-blocking connect (once a step): raises the
  // non-blocking connect event when it succeeds, fails or times out.
  void CheckConnect();

  // Raw bytes, all of them, sent or queued: the length, or -1 (no
  // connection, or the queue is full).
  int Write(const void* bytes, int32_t length);
  // The header and payload, sent or queued whole: the bytes including the
  // header, or -1.
  int WritePacket(const void* payload, int32_t length);
  // Sends what the queue holds as far as the peer takes it; a connection
  // that failed loses its queue (the read side sees the failure).
  void Flush();
  int64_t Queued() const { return m_queueEnd - m_queueStart; }
  // A datagram to host:port, framed or not: bytes sent (header included),
  // -1 when the host cannot be resolved, -2 when the send fails, -3 when
  // fewer bytes went.
  int SendTo(const char* host, int port, const void* payload, int32_t length, bool framed);
  // Unframed to 255.255.255.255:port from a broadcast handle made on first
  // use: 0, -1 (no broadcast handle), -2 or -3.
  int SendBroadcast(int port, const void* bytes, int32_t length);
  // The socket's receive and send time-outs; 0 or -1.
  int SetTimeouts(int32_t receiveMs, int32_t sendMs);

  // Reads what is waiting and hands every complete message to the server's
  // message handling (or to Deliver without a server). False when nothing
  // was read (the server takes a readable socket that gives nothing as
  // closed) and when a bad header dropped the connection.
  bool ReadPackets(vxServer* server);
  // Every waiting datagram, each delivered.
  void ReadUDP();
  // Raises the data event with the payload (the bytes after a packet
  // header, or all of them) in a temporary buffer.
  void Deliver(int32_t length, const uint8_t* bytes);

  NetHandle m_handle = NET_NO_HANDLE;
  NetHandle m_broadcast = NET_NO_HANDLE;
  int32_t m_type = NET_TYPE_TCP;
  int32_t m_sendFlags = 0, m_receiveFlags = 0;
  sockaddr_in m_peer{};
  int32_t m_state = NET_STATE_IDLE;
  bool m_debugger = false;
  bool m_connectPending = false;
  int64_t m_connectStart = 0;
  IBuffer* m_debugBuffer = nullptr;
  uint8_t* m_receive = nullptr;
  int32_t m_receiveSize = 0;
  int32_t m_id = -1;
  char m_address[NET_ADDRESS_TEXT] = {};
  int32_t m_port = 0;
  int32_t m_receiveTimeout = 120, m_sendTimeout = 120;
  // The bytes in hand are [m_start, m_received) of the receive buffer; the
  // message they begin is m_expected bytes (0 while its header is
  // incomplete, -1 for raw data).
  int32_t m_expected = 0;
  int32_t m_start = 0;
  int32_t m_received = 0;
  // A server's client gathers its greeting answer here, from the time
  // (runner clock, microseconds) it was greeted.
  uint8_t m_answer[16] = {};
  int32_t m_answerHave = 0;
  int64_t m_greetedAt = 0;

 private:
  bool GrowReceive(int32_t size);
  // Head and body whole: sent, or what the system did not take queued.
  // head + body length, or -1.
  int Send(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength);
  // Appends head + body less its first skip bytes to the queue.
  bool Enqueue(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength, int64_t skip);
  void DropQueue();
  // Gathers exactly count bytes (each a prefix of expected) within ms.
  bool ReceiveExactly(uint8_t* dest, int32_t count, const uint8_t* expected, int32_t ms);
  void Dispatch(vxServer* server, const uint8_t* bytes, int32_t length);
  // Hands on every complete message in hand; false for a bad header.
  bool TakeMessages(vxServer* server);
  void DropBadHeader();

  bool m_reading = false;  // a read of this socket is delivering
  // The send queue: bytes [m_queueStart, m_queueEnd) of m_queue wait.
  uint8_t* m_queue = nullptr;
  int64_t m_queueSize = 0, m_queueStart = 0, m_queueEnd = 0;
  bool m_refusedReported = false;
};

// "%08x :: " lines of 16 bytes (hex, a tab, then letters and digits) on the
// debug console.
void Net_HexDump(const char* label, const uint8_t* bytes, int32_t length);
