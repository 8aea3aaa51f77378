#pragma once
// vxServer: a listening endpoint. A TCP server accepts clients up to its
// maximum, greets each (unless raw), checks the answer, gives every client
// a socket id of its own and watches them all with one short wait per poll;
// it sends what waits in their send queues first. A greeted client takes
// neither a slot nor a place among the maximum until it has answered: at
// most NET_MAX_PENDING wait for their answer (a new one pushes out the one
// greeted longest ago), each for at most NET_ANSWER_WAIT_MS, so silent peers
// cannot keep the slots from clients that answer;
// a UDP server receives datagrams on its one socket. The remote debugger
// runs one too, with the debugger flag: its client takes no slot and its
// tagged messages go to the debugger's hooks.
#include <cstdint>

#include "Networking/Networking_Socket.h"

class IBuffer;

constexpr int32_t NET_MAX_CLIENTS = 118;
constexpr int32_t NET_MAX_PENDING = 64;
constexpr int32_t NET_ANSWER_WAIT_MS = 3000;
// Connections taken from the listen queue in one poll.
constexpr int32_t NET_ACCEPTS_PER_POLL = 64;
// The listening socket, the clients and those still to answer.
constexpr int32_t NET_SET_CAPACITY = 1 + NET_MAX_CLIENTS + NET_MAX_PENDING;
constexpr int32_t NET_DEBUG_BUFFER_SIZE = 131072;
constexpr int32_t NET_SERVER_RECEIVE = 65536;
constexpr int32_t NET_SERVER_WAIT_US = 100;

// The sockets a server watches: pointer entries (empty ones are null) and
// their handles in the order they were added.
struct SocketSet {
  static void* operator new(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, true); }
  static void operator delete(void* block) { MemoryManager_Free(block); }
  // Into the first empty entry; the handle is appended unless listed.
  void Add(vxSocket* socket);
  // Clears its entry and drops its handle; whether it was there.
  bool Remove(vxSocket* socket);
  bool Contains(const vxSocket* socket) const;

  int32_t capacity = NET_SET_CAPACITY;
  int32_t handleCount = 0;
  NetHandle handles[NET_SET_CAPACITY] = {};
  vxSocket* sockets[NET_SET_CAPACITY] = {};
  // The handle each entry had when added: a socket closed since still
  // leaves with its handle.
  NetHandle entryHandles[NET_SET_CAPACITY] = {};
};

// What the remote debugger gives the server; unset hooks do nothing.
struct NetworkDebuggerHooks {
  void (*processPacket)(vxSocket* client, IBuffer* buffer, const uint8_t* bytes, int32_t length);
  void (*setConnected)(bool connected);
  void (*clearBreakpoints)();
  void (*setPaused)(bool paused);
  void (*destroyIPSocket)();
};
void Network_SetDebuggerHooks(const NetworkDebuggerHooks* hooks);

class vxServer : public NetObject {
 public:
  explicit vxServer(bool raw);
  // Destroys the listening socket; the clients belong to their slots (a
  // debugger client, which has none, goes with it).
  ~vxServer() override;
  vxServer(const vxServer&) = delete;
  vxServer& operator=(const vxServer&) = delete;

  // Type 0 TCP or 1 UDP on the port (0: any free port; Port() tells which)
  // for up to maxClients clients. 0, or a negative code with nothing kept.
  int Start(int32_t type, int32_t port, int32_t maxClients, bool debugger);
  void SetId(int32_t id);
  // Stops listening at once (the port is free again), also while the server
  // waits to be deleted.
  void Stop();
  // Accepts, greets and reads the clients (TCP) or the datagrams (UDP).
  void Poll();
  // Drops the socket from the set (the count of clients, or of those still
  // to answer, too when it was there).
  bool RemoveClient(vxSocket* socket);
  // One complete message of a client: the greeting answer while greeted,
  // else a debugger message or a data event.
  void HandleMessage(vxSocket* client, const uint8_t* bytes, int32_t length);

  // The listening port (a UDP server's listening socket holds the last
  // sender's port instead).
  int32_t Port() const { return m_port; }
  int32_t ClientCount() const { return m_clientCount; }
  int32_t PendingCount() const { return m_pendingCount; }
  vxSocket* Listening() const { return m_listen; }
  SocketSet* Set() const { return m_set; }

  int32_t m_id = -1;
  bool m_raw = false;
  int32_t m_type = NET_TYPE_TCP;
  int32_t m_maxClients = NET_MAX_CLIENTS;

 private:
  void PollTCP();
  void PollUDP();
  // One connection of the listen queue; false when none was waiting.
  bool Accept();
  // A client's slot (none for the debugger's), its place in the count, id
  // and port; false when no slot is free.
  bool Admit(vxSocket* client);
  // Reads the greeting answer as it comes; false when the peer closed.
  bool ReadAnswer(vxSocket* client);
  void Disconnected(vxSocket* client);
  // Closes and lets go a client that has not answered (it has no slot);
  // why, when given, goes to the debug console after its address.
  void DropPending(vxSocket* client, const char* why);
  // Those greeted longer ago than the answer wait go.
  void ExpirePending();
  void FlushClients();

  vxSocket* m_listen = nullptr;
  SocketSet* m_set = nullptr;
  uint8_t* m_receive = nullptr;
  int32_t m_receiveSize = 0;
  int32_t m_debugBufferSize = NET_DEBUG_BUFFER_SIZE;
  int32_t m_clientCount = 0;
  int32_t m_pendingCount = 0;
  int32_t m_port = 0;
};
