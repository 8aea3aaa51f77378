/*
 * Runs a listening server: accepts connections, greets and checks them, reads their data and
 * reports connects and disconnects. Poll leads to PollTCP or PollUDP, which feed HandleMessage or
 * the client's own ReadPackets. A normal TCP client goes from greeted, counted in m_pendingCount,
 * to connected, counted in m_clientCount; raw servers skip the first stage. SocketSet holds the
 * sockets and the handles to wait on. Event code can free a client or the server in the middle of
 * a poll, so the loops hold objects and recheck m_doomed and the set.
 */
#include "Networking/Networking_Server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "Buffer/Buffer_Class.h"
#include "Networking/Networking_Main.h"
#include "Networking/Networking_Wire.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"

namespace {

// Wiring: the debugger's hooks, filled at start-up.
struct Kept {
  NetworkDebuggerHooks debugger{};
};
Kept kept;

// Which handles of the set are readable, waiting at most the server's wait.
// The array holds one entry per handle of the set, in the set's order.
int WaitReadable(const SocketSet& set, pollfd* fds) {
  for (int32_t i = 0; i < set.handleCount; ++i) fds[i] = pollfd{set.handles[i], POLLIN, 0};
  // Microseconds become nanoseconds here; the product must stay below 1,000,000,000, as ppoll
  // rejects a larger nanosecond field.
  const timespec wait{0, NET_SERVER_WAIT_US * 1000};
  return ppoll(fds, static_cast<nfds_t>(set.handleCount), &wait, nullptr);
}

bool IsReadable(const pollfd* fds, int32_t count, NetHandle handle) {
  // A hang-up or error counts as readable, because the read that follows is what finds the closed
  // connection. A handle that was not waited on gives false.
  for (int32_t i = 0; i < count; ++i)
    if (fds[i].fd == handle) return (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return false;
}

bool IsAnswerStart(const uint8_t* bytes, int32_t length) {
  uint8_t expected[NET_ANSWER_SIZE];
  Net_MakeAnswer(expected);
  return Net_IsPrefixOf(bytes, length, expected, 12);  // the trailing word is not checked
}

// Lines a peer causes at will, each bounded for the whole process.
BoundedLine& RefusedLine() {
  static BoundedLine line(&dbg_csol, "Client Refused: %s");
  return line;
}
BoundedLine& SendErrorLine() {
  static BoundedLine line(&dbg_csol, "send error");
  return line;
}

}  // namespace

void Network_SetDebuggerHooks(const NetworkDebuggerHooks* hooks) { kept.debugger = hooks ? *hooks : NetworkDebuggerHooks{}; }

// ---------------------------------------------------------------------------

void SocketSet::Add(vxSocket* socket) {
  // Two lists are kept: sockets may have holes, so that loops by index stay valid, while handles
  // is packed for the wait. entryHandles remembers the handle as it was when added, so Remove can
  // find it after the socket's own m_handle has changed.
  for (int32_t i = 0; i < capacity; ++i) {
    if (!sockets[i]) {
      sockets[i] = socket;
      entryHandles[i] = socket->m_handle;
      break;
    }
  }
  for (int32_t i = 0; i < handleCount; ++i)
    if (handles[i] == socket->m_handle) return;
  if (handleCount < capacity) handles[handleCount++] = socket->m_handle;
}

bool SocketSet::Remove(vxSocket* socket) {
  NetHandle handle = NET_NO_HANDLE;
  bool found = false;
  for (int32_t i = 0; i < capacity; ++i) {
    if (sockets[i] == socket) {
      sockets[i] = nullptr;
      handle = entryHandles[i];
      found = true;
    }
  }
  if (!found) return false;
  for (int32_t i = 0; i < handleCount; ++i) {
    if (handles[i] == handle) {
      // With handles {5, 7, 9}, removing 7 moves one handle down and leaves {5, 9}.
      std::memmove(&handles[i], &handles[i + 1], sizeof(NetHandle) * static_cast<size_t>(handleCount - i - 1));
      --handleCount;
      break;
    }
  }
  return true;
}

bool SocketSet::Contains(const vxSocket* socket) const {
  for (const vxSocket* entry : sockets)
    if (entry == socket) return true;
  return false;
}

// ---------------------------------------------------------------------------

vxServer::vxServer(bool raw) : m_raw(raw) {
  Net_Startup();
  m_receive = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(NET_SERVER_RECEIVE));
  m_receiveSize = NET_SERVER_RECEIVE;
}

vxServer::~vxServer() {
  // A debugger client and a client still to answer have no slot to own
  // them: they go with their server.
  for (int32_t i = 0; m_set && i < NET_SET_CAPACITY; ++i) {
    vxSocket* s = m_set->sockets[i];
    // Connected clients other than the debugger's belong to their slots in the network table and
    // are not released here.
    if (s && s != m_listen && (s->m_debugger || s->m_state == NET_STATE_GREETED)) {
      s->Close();
      Net_Release(s);
    }
  }
  Net_Release(m_listen);
  delete m_set;
  MEM_FREE(m_receive);
}

// Gives 0 on success, -1 for a wrong type or no socket, else the failed call's result. m_listen
// and m_set are filled only after the last step that can fail, so after a failure Poll and Stop
// find no listener.
int vxServer::Start(int32_t type, int32_t port, int32_t maxClients, bool debugger) {
  m_maxClients = maxClients;
  m_type = type;
  if (type != NET_TYPE_TCP && type != NET_TYPE_UDP) return -1;
  vxSocket* listen = new vxSocket(type);
  listen->m_debugger = debugger;
  auto fail = [&](int rc) {
    Net_Release(listen);
    return rc;
  };
  if (!listen->CreateSocket()) {
    dbg_csol.Output("Error: Can't open main server socket\n");
    return fail(-1);
  }
  in_addr any{};
  any.s_addr = htonl(INADDR_ANY);
  const sockaddr_in at = Net_SocketAddress(any, port);
  if (const int rc = bind(listen->m_handle, reinterpret_cast<const sockaddr*>(&at), sizeof at); rc != 0) {
    dbg_csol.Output("Error (0x%8x): Can't bind port\n", Net_LastError());
    dbg_csol.Output("cannot bind port ");
    return fail(rc);
  }
  if (type == NET_TYPE_TCP) {
    // The system's usual backlog: a burst of connects waits for the poll
    // instead of being turned away.
    if (const int rc = ::listen(listen->m_handle, SOMAXCONN); rc != 0) {
      dbg_csol.Output("Error: Can't listen to socket\n");
      dbg_csol.Output("cannot listen on selected port");
      return fail(rc);
    }
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  // Asks for the port really bound: with port 0 the system picks one, and that number is what is
  // kept.
  listen->m_port = getsockname(listen->m_handle, reinterpret_cast<sockaddr*>(&bound), &length) == 0
                       ? ntohs(bound.sin_port)
                       : port;
  m_port = listen->m_port;
  m_listen = listen;
  m_set = new SocketSet;
  m_set->Add(m_listen);
  return 0;
}

void vxServer::Stop() {
  if (m_listen) m_listen->Close();
}

void vxServer::SetId(int32_t id) {
  m_id = id;
  if (m_listen) m_listen->m_id = id;
}

bool vxServer::RemoveClient(vxSocket* socket) {
  if (!m_set || !m_set->Remove(socket)) return false;
  // The state picks the counter, so this must be called before m_state changes; a socket outside
  // the set changes neither count.
  if (socket->m_state == NET_STATE_GREETED)
    --m_pendingCount;
  else
    --m_clientCount;
  return true;
}

void vxServer::Poll() {
  if (!m_listen || !m_set || m_doomed) return;
  NetHold hold(this);
  if (m_type == NET_TYPE_TCP)
    PollTCP();
  else if (m_type == NET_TYPE_UDP)
    PollUDP();
}

void vxServer::FlushClients() {
  for (vxSocket* s : m_set->sockets)
    if (s && s != m_listen) s->Flush();
}

void vxServer::ExpirePending() {
  if (m_pendingCount == 0) return;
  // Timing_Time is compared in microseconds, so the limit in milliseconds is multiplied by 1000.
  const int64_t now = Timing_Time();
  for (vxSocket* s : m_set->sockets) {
    if (s && s->m_state == NET_STATE_GREETED && now - s->m_greetedAt > int64_t{NET_ANSWER_WAIT_MS} * 1000)
      DropPending(s, "did not answer the greeting in time");
  }
}

void vxServer::DropPending(vxSocket* client, const char* why) {
  static BoundedLine line(&dbg_csol, "Client %s %s");
  if (why) line.Output("Client %s %s\n", client->m_address, why);
  // Must run while the state is still greeted, so that m_pendingCount goes down and not
  // m_clientCount. The release comes last, after the final use of client.
  RemoveClient(client);
  client->Close();
  client->m_state = NET_STATE_DISCONNECTED;
  Net_Release(client);
}

void vxServer::PollTCP() {
  FlushClients();
  ExpirePending();
  pollfd fds[NET_SET_CAPACITY];
  // Kept from before the wait: events can change handleCount, but fds still describes the old
  // list.
  const int32_t count = m_set->handleCount;
  const int ready = WaitReadable(*m_set, fds);
  if (ready < 0) Net_ReportError();
  if (ready <= 0) return;
  // The live set: entries emptied by an event are skipped, and sockets added
  // meanwhile were not waited on.
  for (int32_t i = 0; i < NET_SET_CAPACITY && !m_doomed; ++i) {
    vxSocket* s = m_set->sockets[i];
    if (!s || !IsReadable(fds, count, s->m_handle)) continue;
    if (s == m_listen) {
      // Bounded, so a flood of connects cannot hold up the clients; the rest stay in the backlog
      // for the next poll. An event may close the listener, hence the handle test.
      for (int32_t n = 0; n < NET_ACCEPTS_PER_POLL && !m_doomed && m_listen->m_handle != NET_NO_HANDLE && Accept(); ++n) {
      }
      continue;
    }
    NetHold client(s);
    const bool read = s->m_state == NET_STATE_GREETED ? ReadAnswer(s) : s->ReadPackets(this);
    // An event run by the read may already have removed or freed the client, which must not be
    // disconnected a second time.
    if (!read && !s->Doomed() && m_set->Contains(s)) Disconnected(s);
  }
}

// Gives an accepted client its place. A debugger client takes no slot and keeps id -1; for others
// a full table gives false before anything is counted, so the caller only has to drop the client.
bool vxServer::Admit(vxSocket* client) {
  int32_t slot = -1;
  if (m_listen->m_debugger) {
    client->m_debugger = true;
  } else if ((slot = Network_TakeClientSlot(client)) < 0) {
    return false;
  }
  ++m_clientCount;
  static BoundedLine line(&dbg_csol, "Client(%d) Connected: %s");
  line.Output("Client(%d) Connected: %s\n", slot, client->m_address);
  client->m_port = Port();
  client->m_id = slot;
  if (m_listen->m_debugger) client->m_debugBuffer = new Buffer_Standard(m_debugBufferSize, BUFFER_GROW, 1);
  return true;
}

// True means a connection was taken from the queue, even one refused or dropped, so the caller
// tries the next; false means the queue is empty or accept failed.
bool vxServer::Accept() {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  const NetHandle handle =
      accept4(m_listen->m_handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (handle < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) Net_ReportError();
    return false;
  }
  vxSocket* client = new vxSocket(m_type, handle, peer);
  Net_AddressToText(peer.sin_addr, client->m_address);
  // With m_maxClients 2 the third client is refused; greeted ones are not counted.
  if (m_clientCount >= m_maxClients) {
    RefusedLine().Output("Client Refused: %s\n", client->m_address);
    if (client->Write(NET_REFUSAL, NET_REFUSAL_SIZE) != NET_REFUSAL_SIZE) SendErrorLine().Output("send error\n");
    Net_Release(client);
    return true;
  }
  if (m_raw) {
    if (!Admit(client)) {
      Net_Release(client);
      return true;
    }
    // In the set and marked connected before the event, so event code that frees the client finds
    // it there and the count goes down.
    m_set->Add(client);
    client->m_state = NET_STATE_CONNECTED;
    Network_RaiseConnectEvent(m_id, client->m_id, client->m_port, client->m_address, true);
    return true;
  }
  // Greeted: it waits for its answer outside the slots and the count.
  if (m_pendingCount >= NET_MAX_PENDING) {
    vxSocket* oldest = nullptr;
    for (vxSocket* s : m_set->sockets)
      if (s && s->m_state == NET_STATE_GREETED && (!oldest || s->m_greetedAt < oldest->m_greetedAt)) oldest = s;
    if (oldest) DropPending(oldest, "made way for a newer connection before answering the greeting");
  }
  client->m_state = NET_STATE_GREETED;
  client->m_greetedAt = Timing_Time();
  ++m_pendingCount;
  m_set->Add(client);
  if (client->Write(NET_GREETING, NET_GREETING_SIZE) != NET_GREETING_SIZE) {
    SendErrorLine().Output("send error\n");
    RemoveClient(client);
    Net_Release(client);
  }
  return true;
}

bool vxServer::ReadAnswer(vxSocket* client) {
  // Asks for no more than the rest of the answer, so bytes sent behind it stay queued for
  // ReadPackets.
  const ssize_t n = recv(client->m_handle, client->m_answer + client->m_answerHave,
                         static_cast<size_t>(NET_ANSWER_SIZE - client->m_answerHave), MSG_DONTWAIT);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  client->m_answerHave += static_cast<int32_t>(n);
  // A wrong start is judged at once; a right one waits until whole.
  if (client->m_answerHave == NET_ANSWER_SIZE || !IsAnswerStart(client->m_answer, client->m_answerHave))
    HandleMessage(client, client->m_answer, client->m_answerHave);
  return true;
}

void vxServer::HandleMessage(vxSocket* client, const uint8_t* bytes, int32_t length) {
  if (client->m_state == NET_STATE_GREETED) {
    client->m_answerHave = 0;
    if (length >= 12 && IsAnswerStart(bytes, 12)) {
      // The server may have filled up meanwhile.
      if (m_clientCount >= m_maxClients) {
        RefusedLine().Output("Client Refused: %s\n", client->m_address);
        client->Write(NET_REFUSAL, NET_REFUSAL_SIZE);
        DropPending(client, "answered a full server");
        return;
      }
      if (!Admit(client)) {
        DropPending(client, nullptr);
        return;
      }
      // From those to answer to the clients (Admit counted it there).
      --m_pendingCount;
      client->m_state = NET_STATE_CONNECTED;
      uint8_t reply[NET_REPLY_SIZE];
      Net_MakeReply(reply);
      // Sent before the event, so the reply is ahead of whatever a script writes on connect.
      client->Write(reply, NET_REPLY_SIZE);
      if (client->m_debugger) {
        if (kept.debugger.destroyIPSocket) kept.debugger.destroyIPSocket();
        if (kept.debugger.setConnected) kept.debugger.setConnected(true);
      } else {
        Network_RaiseConnectEvent(m_id, client->m_id, client->m_port, client->m_address, true);
      }
      return;
    }
    static BoundedLine line(&dbg_csol, "ERROR: login failed");
    line.Output("ERROR: login failed\n");
    DropPending(client, nullptr);
    return;
  }
  if (client->m_debugger && length >= NET_HEADER_SIZE && Net_Word(bytes) == NET_DEBUG_TAG &&
      Net_Word(bytes + 4) == uint32_t(NET_DEBUG_HEADER_SIZE)) {
    if (client->m_debugBuffer) client->m_debugBuffer->Seek(0, 0);
    if (kept.debugger.processPacket) kept.debugger.processPacket(client, client->m_debugBuffer, bytes, length);
    return;
  }
  client->Deliver(length, bytes);
}

void vxServer::Disconnected(vxSocket* client) {
  // One that leaves before answering was never connected: no event.
  if (client->m_state == NET_STATE_GREETED) {
    DropPending(client, nullptr);
    return;
  }
  static BoundedLine line(&dbg_csol, "Client(%d) Disconnected: %s");
  line.Output("Client(%d) Disconnected: %s\n", client->m_id, client->m_address);
  char address[NET_ADDRESS_TEXT];
  // Address, port and state are copied first, since the teardown below changes the state and may
  // destroy the client.
  std::memcpy(address, client->m_address, sizeof address);
  const int32_t port = client->m_port;
  const bool wasConnected = client->m_state == NET_STATE_CONNECTED;
  if (client->m_debugger && wasConnected) {
    if (kept.debugger.clearBreakpoints) kept.debugger.clearBreakpoints();
    if (kept.debugger.setPaused) kept.debugger.setPaused(false);
    if (kept.debugger.setConnected) kept.debugger.setConnected(false);
  }
  RemoveClient(client);
  client->Close();
  client->m_state = NET_STATE_DISCONNECTED;
  if (client->m_debugger) {
    Net_Release(client);
    return;
  }
  const int32_t former = client->m_id;
  // The slot is already free when the event runs, so the event carries the former id.
  Network_FreeSlotBySocket(client);
  if (wasConnected) Network_RaiseConnectEvent(m_id, former, port, address, false);
}

void vxServer::PollUDP() {
  pollfd fds[NET_SET_CAPACITY];
  if (WaitReadable(*m_set, fds) <= 0) return;
  // One wait, then datagrams are read until none is left. The tests repeat because a data event
  // may free the server or close the listener.
  while (!m_doomed && m_listen->m_handle != NET_NO_HANDLE) {
    const int available = Net_Available(m_listen->m_handle);
    if (available > m_receiveSize) {
      m_receive = static_cast<uint8_t*>(MEM_REALLOC(m_receive, static_cast<size_t>(m_receiveSize + NET_UDP_GROWTH)));
      m_receiveSize += NET_UDP_GROWTH;
    }
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(m_listen->m_handle, m_receive, static_cast<size_t>(m_receiveSize), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    // 0 is an empty datagram, not a closed connection, and is passed on.
    if (n < 0) break;
    Net_AddressToText(from.sin_addr, m_listen->m_address);
    // The sender goes into the listening socket, where Network_RaiseDataEvent reads it; the
    // server's own port stays in m_port.
    m_listen->m_port = ntohs(from.sin_port);
    HandleMessage(m_listen, m_receive, static_cast<int32_t>(n));
  }
}
