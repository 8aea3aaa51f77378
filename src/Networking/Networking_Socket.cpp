/*
 * Carries messages over non-blocking TCP and UDP sockets: it connects, frames, sends, queues,
 * reads and hands each message on as a buffer event. Outgoing bytes go straight to the system, and
 * what it will not take waits in a queue that is flushed before anything newer. Incoming TCP bytes
 * gather in one receive buffer, are cut into messages by their headers and go to the owning server
 * or to Deliver. Event handlers can release or close a socket in the middle of a call, so long
 * operations hold the object and test its doomed flag and handle again after each delivery or
 * server poll.
 */
#include "Networking/Networking_Socket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "Networking/Networking_Main.h"
#include "Networking/Networking_Server.h"
#include "Networking/Networking_Wire.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"

AreaState<NetSettings, "Networking"> Net_Settings;

void Net_SetConnectTimeout(int32_t ms) { VX_OWN(Net_Settings).connectTimeoutMs = ms; }
void Net_SetNonBlockingConnect(bool nonBlocking) { VX_OWN(Net_Settings).nonBlockingConnect = nonBlocking; }
void Net_SetDebugDump(bool dump) { VX_OWN(Net_Settings).debugDump = dump; }

// Deletes at once only when no call is at work on the object. Otherwise it just marks it, and the
// last NetHold to end does the deleting, so a caller must treat the pointer as gone either way.
void Net_Release(NetObject* object) {
  if (!object) return;
  if (object->m_busy > 0) {
    object->m_doomed = true;
    return;
  }
  delete object;
}

NetHold::~NetHold() {
  // Holds nest, for example when a delivery inside ReadPackets leads to another held call on the
  // same socket: a count of 2 falls to 1 and nothing happens, then to 0 and a doomed object goes.
  // Code after a hold ends must not touch the object.
  if (--m_object->m_busy == 0 && m_object->m_doomed) delete m_object;
}

// Prints rows of 16 bytes: offset, hex, then the letters and digits with a dot for the rest. 20
// bytes give a row at 00000000 with 16 and one at 00000010 with 4. The label has no line break of
// its own, so the first row follows it; a length of 0 prints the label alone.
void Net_HexDump(const char* label, const uint8_t* bytes, int32_t length) {
  dbg_csol.Output("%s", label);
  for (int32_t at = 0; at < length; at += 16) {
    const int32_t n = std::min(16, length - at);
    char part[12];
    std::string line;
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(at));
    line = std::string(part) + " :: ";
    for (int32_t i = 0; i < n; ++i) {
      std::snprintf(part, sizeof part, " %02x", bytes[at + i]);
      line += part;
    }
    line += '\t';
    for (int32_t i = 0; i < n; ++i) {
      // Unsigned on purpose: isalnum is undefined for negative values, which bytes from 0x80 up
      // would be as a signed char.
      const unsigned char c = bytes[at + i];
      line += ' ';
      line += std::isalnum(c) ? static_cast<char>(c) : '.';
    }
    dbg_csol.Output("%s\n", line.c_str());
  }
}

namespace {

int64_t NowMs() { return Timing_Time() / 1000; }

// Errors that mean "try again later" rather than a failed connection. An interrupted call counts
// among them, so callers keep their state and the bytes not yet moved.
bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

void SetNoDelay(NetHandle h) {
  const int one = 1;
  setsockopt(h, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

vxSocket::vxSocket(int32_t type) : m_type(type) { VX_OWN(Net_Settings).lastResult = 0; }

// Takes over a handle that is already connected; from here on Close, and so the destructor, closes
// it.
vxSocket::vxSocket(int32_t type, NetHandle accepted, const sockaddr_in& peer)
    : m_handle(accepted), m_type(type), m_peer(peer) {
  VX_OWN(Net_Settings).lastResult = 0;
  SetReceiveBuffer(NET_RECEIVE_CLIENT);
}

// Close leaves the broadcast handle and the receive buffer alone, because both outlive a
// reconnect, so they are let go here.
vxSocket::~vxSocket() {
  Close();
  Net_CloseHandle(m_broadcast);
  MEM_FREE(m_receive);
  delete m_debugBuffer;
}

void vxSocket::SetReceiveBuffer(int32_t size) { GrowReceive(size); }

// Only ever grows, and changes the fields only after the allocation succeeded. The block may move,
// so a pointer into m_receive taken before the call must not be used after it.
bool vxSocket::GrowReceive(int32_t size) {
  if (size <= m_receiveSize) return true;
  void* grown = MemoryManager_ReAlloc(m_receive, static_cast<size_t>(size), __FILE__, __LINE__, false);
  if (!grown) return false;
  m_receive = static_cast<uint8_t*>(grown);
  m_receiveSize = size;
  return true;
}

bool vxSocket::CreateSocket() {
  Close();
  m_handle = m_type == NET_TYPE_UDP ? Net_OpenUdp() : m_type == NET_TYPE_TCP ? Net_OpenTcp() : NET_NO_HANDLE;
  if (m_handle == NET_NO_HANDLE) {
    dbg_csol.Output("Error: Can't create socket\n");
    return false;
  }
  if (m_type == NET_TYPE_TCP) {
    const int one = 1;
    // With lingering off, closing returns at once and the system sends what it still holds in the
    // background. A failure of either option is logged but does not stop the socket from being
    // used.
    const linger off{0, 0};
    if (setsockopt(m_handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
      dbg_csol.Output("Error (0x%8x): Could not set socket option\n", Net_LastError());
    } else if (setsockopt(m_handle, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0) {
      dbg_csol.Output("Error (0x%08x): Could not set socket option\n", Net_LastError());
    }
    // A port left in TIME_WAIT by the last run can be listened on again at
    // once, as other systems allow by default.
    setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  if (!Net_SetNonBlocking(m_handle, true)) dbg_csol.Output("Error: Can't put socket into ASYNC mode\n");
  // Options belong to a handle, not to this object, so the stored timeouts are applied again to
  // each one opened here.
  SetTimeouts(m_receiveTimeout, m_sendTimeout);
  return true;
}

void vxSocket::OpenUDP() {
  Close();
  m_handle = Net_OpenUdp();
}

// Resets everything tied to one connection, so the next one starts by looking for a header and
// sends nothing left over. It can run inside a delivery: the zeroed offsets then make TakeMessages
// find no more bytes, and the missing handle ends the read loops.
void vxSocket::Close() {
  DropQueue();
  Net_CloseHandle(m_handle);
  m_handle = NET_NO_HANDLE;
  m_connectPending = false;
  m_expected = 0;
  m_start = m_received = 0;
  m_answerHave = 0;
}

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The values
// are stored before the system calls, so CreateSocket applies them later even when this returns
// -1.
int vxSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs) {
  m_receiveTimeout = receiveMs;
  m_sendTimeout = sendMs;
  const timeval r{receiveMs / 1000, (receiveMs % 1000) * 1000};
  const timeval s{sendMs / 1000, (sendMs % 1000) * 1000};
  if (setsockopt(m_handle, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) != 0) return -1;
  if (setsockopt(m_handle, SOL_SOCKET, SO_SNDTIMEO, &s, sizeof s) != 0) return -1;
  return 0;
}

// ---------------------------------------------------------------------------
// Connecting

int vxSocket::ConnectRaw(const char* host, int port) {
  in_addr address{};
  int error = 0;
  if (!Net_Resolve(host, &address, &error)) {
    VX_OWN(Net_Settings).lastResult = error;
    return error;
  }
  Net_AddressToText(address, m_address);
  m_port = port;
  Close();
  m_handle = Net_OpenTcp();
  if (m_handle == NET_NO_HANDLE) {
    dbg_csol.Output("Error: Can't create socket\n");
    return -1;
  }
  SetNoDelay(m_handle);
  if (!Net_SetNonBlocking(m_handle, true)) dbg_csol.Output("ioctlsocket failed with error: %ld\n", long(Net_LastError()));
  const sockaddr_in to = Net_SocketAddress(address, port);
  // On a non-blocking socket EINPROGRESS is the normal answer: the handshake goes on in the
  // background.
  if (connect(m_handle, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    dbg_csol.Output("Error (0x%8x): Could not set socket option\n", Net_LastError());
    Close();
    return -1;
  }
  m_state = NET_STATE_CONNECTED;
  if (Net_NonBlockingConnect) {
    m_connectPending = true;
    m_connectStart = Timing_Time();
    return 0;
  }
  pollfd p{m_handle, POLLIN | POLLOUT, 0};
  // A negative timeout would make poll wait without end, hence the floor of 0. A refused
  // connection wakes poll as well, so being ready does not yet mean being connected.
  const int ready = poll(&p, 1, std::max(0, Net_ConnectTimeoutMs));
  if (ready <= 0) {
    dbg_csol.Output("Socket timeout connecting\n");
    Close();
    return -1;
  }
  // The system clears a pending error once it is read, so a refused
  // connect fails here rather than looking connected later.
  if (const int err = Net_PendingError(m_handle)) {
    errno = err;
    dbg_csol.Output("Error (0x%8x): Could not set socket option\n", Net_LastError());
    Close();
    return -1;
  }
  // The socket stays non-blocking: no send of the game waits on its peer.
  return 0;
}

// Reads count bytes that must equal expected, within one deadline for the whole read. Each piece
// is compared as it arrives, so a peer speaking another protocol is turned away at its first wrong
// bytes instead of after the full wait.
bool vxSocket::ReceiveExactly(uint8_t* dest, int32_t count, const uint8_t* expected, int32_t ms) {
  const int64_t deadline = NowMs() + ms;
  int32_t have = 0;
  while (have < count) {
    if (m_doomed || m_handle == NET_NO_HANDLE) return false;
    const ssize_t n = recv(m_handle, dest + have, static_cast<size_t>(count - have), MSG_DONTWAIT);
    if (n > 0) {
      have += static_cast<int32_t>(n);
      if (!Net_IsPrefixOf(dest, have, expected, count)) return false;
      continue;
    }
    if (n == 0 || !WouldBlock(errno)) return false;  // closed by the peer, or failed
    // A server of this process may be the one to greet us.
    const bool servers = Network_PollServers() > 0;
    if (m_doomed || m_handle == NET_NO_HANDLE) return false;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    // While this process runs servers the wait is cut to 1 ms, so that they are polled again soon;
    // a greeting from one of them could not arrive otherwise. Without servers it sleeps for all
    // the time left.
    Net_WaitReadable(m_handle, static_cast<int>(servers ? std::min<int64_t>(left, 1) : left));
  }
  return true;
}

// The order is fixed: the server's greeting comes in, the answer goes out, then the server's reply
// comes in. Any failure closes the socket. The hold keeps the object alive if a handler releases
// it while ReceiveExactly polls the servers.
int vxSocket::Connect(const char* host, int port) {
  NetHold hold(this);
  const int rc = ConnectRaw(host, port);
  if (rc != 0) return rc;
  uint8_t greeting[NET_GREETING_SIZE];
  if (!ReceiveExactly(greeting, NET_GREETING_SIZE, reinterpret_cast<const uint8_t*>(NET_GREETING),
                      NET_GREETING_WAIT_MS)) {
    Close();
    return -1;
  }
  uint8_t answer[NET_ANSWER_SIZE];
  Net_MakeAnswer(answer);
  uint8_t reply[NET_REPLY_SIZE], expected[NET_REPLY_SIZE];
  Net_MakeReply(expected);
  if (Send(answer, NET_ANSWER_SIZE, nullptr, 0) != NET_ANSWER_SIZE ||
      !ReceiveExactly(reply, NET_REPLY_SIZE, expected, NET_GREETING_WAIT_MS)) {
    Close();
    return -1;
  }
  dbg_csol.Output("Socket Connected.\n");
  return 0;
}

// Meant to be called repeatedly; it never waits and raises one event per attempt. The pending flag
// is cleared before the event, directly or by Close, and no member is touched after it, because
// there is no hold here and the handler may delete the socket.
void vxSocket::CheckConnect() {
  if (!m_connectPending) return;
  pollfd p{m_handle, POLLOUT, 0};
  if (m_handle != NET_NO_HANDLE && poll(&p, 1, 0) > 0) {
    // A pending error is final (and reading it clears it): fail now.
    const bool ok = Net_PendingError(m_handle) == 0;
    m_connectPending = false;
    if (!ok) Close();
    Network_RaiseNonBlockingEvent(m_id, ok);
    return;
  }
  // Timing_Time counts microseconds and the limit is in milliseconds, so 3000 becomes 3000000,
  // widened to 64 bits before the multiplication.
  if (Timing_Time() - m_connectStart > int64_t{Net_ConnectTimeoutMs} * 1000) {
    Close();
    Network_RaiseNonBlockingEvent(m_id, false);
  }
}

// ---------------------------------------------------------------------------
// Sending

namespace {

// A packet's header words.
struct PacketHeader {
  explicit PacketHeader(int32_t length) {
    Net_PutWord(bytes, NET_FRAME_TAG);
    Net_PutWord(bytes + 4, NET_HEADER_SIZE);
    // The third word counts the payload alone, without the header; Deliver reads it back the same
    // way.
    Net_PutWord(bytes + 8, static_cast<uint32_t>(length));
  }
  uint8_t bytes[NET_HEADER_SIZE];
};

// The parts of head + body still to go after sent bytes; the part count.
int Remaining(const uint8_t* head, int64_t headLength, const uint8_t* body, int64_t bodyLength, int64_t sent,
              iovec out[2]) {
  // Sent bytes are used up part by part. With a head of 12, a body of 100 and 30 sent, the head is
  // skipped, 18 are left to skip, and one part remains: 82 bytes from offset 18 of the body. Empty
  // parts are left out, so a null body of length 0 is fine.
  int count = 0;
  const iovec parts[2] = {{const_cast<uint8_t*>(head), static_cast<size_t>(headLength)},
                          {const_cast<uint8_t*>(body), static_cast<size_t>(bodyLength)}};
  for (const iovec& part : parts) {
    const auto size = static_cast<int64_t>(part.iov_len);
    if (sent >= size) {
      sent -= size;
      continue;
    }
    out[count++] = iovec{static_cast<uint8_t*>(part.iov_base) + sent, static_cast<size_t>(size - sent)};
    sent = 0;
  }
  return count;
}

}  // namespace

void vxSocket::DropQueue() {
  MEM_FREE(m_queue);
  m_queue = nullptr;
  m_queueSize = m_queueStart = m_queueEnd = 0;
}

// Appends head and body without their first skip bytes, which have already gone. When it fails,
// what was queued before is still whole and in order.
bool vxSocket::Enqueue(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength,
                       int64_t skip) {
  const int64_t count = int64_t{headLength} + bodyLength - skip;
  if (m_queueEnd + count > m_queueSize) {
    // What went already leaves the front first; the block grows only when
    // that is not room enough.
    const int64_t waiting = Queued();
    // For example, with 400 bytes waiting at offset 600 of a 1024 byte block, 100 more do not fit
    // behind them; moved to the front they do, and nothing is allocated. The ranges may overlap,
    // hence memmove.
    if (m_queueStart > 0) std::memmove(m_queue, m_queue + m_queueStart, static_cast<size_t>(waiting));
    m_queueStart = 0;
    m_queueEnd = waiting;
    if (waiting + count > m_queueSize) {
      // Doubling stops at the queue limit, but the block is always at least what is needed, since
      // Send lets a single message above the limit through when nothing else waits.
      const int64_t size = std::max(waiting + count, std::min<int64_t>(m_queueSize * 2, NET_SEND_QUEUE_LIMIT));
      void* grown = MemoryManager_ReAlloc(m_queue, static_cast<size_t>(size), __FILE__, __LINE__, false);
      if (!grown) return false;
      m_queue = static_cast<uint8_t*>(grown);
      m_queueSize = size;
    }
  }
  iovec parts[2];
  const int n = Remaining(head, headLength, body, bodyLength, skip, parts);
  for (int i = 0; i < n; ++i) {
    std::memcpy(m_queue + m_queueEnd, parts[i].iov_base, parts[i].iov_len);
    m_queueEnd += static_cast<int64_t>(parts[i].iov_len);
  }
  return true;
}

// Sends until the queue is empty or the system's buffer is full; in the second case the rest stays
// for a later call, with m_queueStart marking how far it got.
void vxSocket::Flush() {
  while (Queued() > 0 && m_handle != NET_NO_HANDLE) {
    const ssize_t n = send(m_handle, m_queue + m_queueStart, static_cast<size_t>(Queued()),
                           MSG_NOSIGNAL | MSG_DONTWAIT | m_sendFlags);
    if (n > 0) {
      m_queueStart += n;
      continue;
    }
    if (n < 0 && WouldBlock(errno)) return;
    break;  // the connection failed: nothing more of it can go
  }
  // An empty queue holds no memory.
  DropQueue();
}

// Takes a message whole or refuses it, and returns the full length even when part of it only waits
// in the queue. If the system accepts 600 of 1000 bytes, the other 400 are queued and the result
// is 1000.
int vxSocket::Send(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength) {
  if (m_handle == NET_NO_HANDLE) return -1;
  const int64_t total = int64_t{headLength} + bodyLength;
  Flush();  // what waits goes first
  const int64_t waiting = Queued();
  // The limit applies only when something is waiting already, so one message larger than the limit
  // can still go on an idle connection.
  if (waiting > 0 && waiting + total > NET_SEND_QUEUE_LIMIT) {
    static BoundedLine line(&dbg_csol, "Network: send queue of socket %d (%s) is full");
    if (!m_refusedReported)
      line.Output("Network: send queue of socket %d (%s) is full, %lld bytes waiting: send refused\n", m_id, m_address,
                  static_cast<long long>(waiting));
    // One log line for each spell of refusals; the next message accepted clears the flag.
    m_refusedReported = true;
    return -1;
  }
  m_refusedReported = false;
  int64_t sent = 0;
  // Only with an empty queue may bytes go directly, as they would otherwise overtake those waiting
  // and mix up the stream.
  if (waiting == 0) {
    iovec parts[2];
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<size_t>(Remaining(head, headLength, body, bodyLength, 0, parts));
    const ssize_t n = sendmsg(m_handle, &message, MSG_NOSIGNAL | MSG_DONTWAIT | m_sendFlags);
    if (n >= 0)
      sent = n;
    else if (!WouldBlock(errno))
      return -1;  // nothing went
  }
  if (sent < total && !Enqueue(head, headLength, body, bodyLength, sent)) {
    // Part of it went and the rest cannot wait: the stream is cut, so it
    // must end here rather than carry on from the middle of a message.
    static BoundedLine line(&dbg_csol, "Network: out of memory for the send queue of socket %d (%s)");
    line.Output("Network: out of memory for the send queue of socket %d (%s), connection closed\n", m_id, m_address);
    Close();
    return -1;
  }
  return static_cast<int>(total);
}

int vxSocket::Write(const void* bytes, int32_t length) {
  if (m_handle == NET_NO_HANDLE || length < 0) return -1;
  // The dump happens here and not in Send, so the greeting exchange in Connect does not show up in
  // it.
  if (Net_DebugDump) Net_HexDump("WRI : ", static_cast<const uint8_t*>(bytes), length);
  return Send(static_cast<const uint8_t*>(bytes), length, nullptr, 0);
}

int vxSocket::WritePacket(const void* payload, int32_t length) {
  // Header and payload together must fit NET_MAX_MESSAGE. The limit is lowered instead of the
  // length raised, so a huge length cannot overflow.
  if (m_handle == NET_NO_HANDLE || length < 0 || length > NET_MAX_MESSAGE - NET_HEADER_SIZE) return -1;
  if (Net_DebugDump) Net_HexDump("WRI : ", static_cast<const uint8_t*>(payload), length);
  // Header and payload leave in one call, without being copied together.
  const PacketHeader header(length);
  return Send(header.bytes, NET_HEADER_SIZE, static_cast<const uint8_t*>(payload), length);
}

// Sends one datagram, bypassing the queue. It returns the bytes sent including any header, -1 for
// a negative length or an unresolved host, -2 when the framed message is too long or the send
// fails, and -3 when less than all went.
int vxSocket::SendTo(const char* host, int port, const void* payload, int32_t length, bool framed) {
  in_addr address{};
  int error = 0;
  if (length < 0 || !Net_Resolve(host, &address, &error)) return -1;
  if (framed && length > NET_MAX_MESSAGE - NET_HEADER_SIZE) return -2;
  const PacketHeader header(length);
  const int32_t headLength = framed ? NET_HEADER_SIZE : 0;
  const int32_t total = headLength + length;
  if (Net_DebugDump) Net_HexDump("WRI : ", static_cast<const uint8_t*>(payload), length);
  sockaddr_in to = Net_SocketAddress(address, port);
  iovec parts[2];
  msghdr message{};
  message.msg_name = &to;
  message.msg_namelen = sizeof to;
  message.msg_iov = parts;
  message.msg_iovlen = static_cast<size_t>(
      Remaining(header.bytes, headLength, static_cast<const uint8_t*>(payload), length, 0, parts));
  const ssize_t n = sendmsg(m_handle, &message, MSG_NOSIGNAL | m_sendFlags);
  if (n < 0) return -2;
  if (n < total) return -3;
  return static_cast<int>(n);
}

// Uses a socket of its own, because the system demands SO_BROADCAST for this address. It is opened
// on first use and kept; if the option fails it is closed again, so the next call starts afresh.
// Success is 0, not a byte count.
int vxSocket::SendBroadcast(int port, const void* bytes, int32_t length) {
  if (length < 0) return -2;
  if (m_broadcast == NET_NO_HANDLE) {
    m_broadcast = Net_OpenUdp();
    const int one = 1;
    if (m_broadcast == NET_NO_HANDLE || setsockopt(m_broadcast, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
      Net_CloseHandle(m_broadcast);
      m_broadcast = NET_NO_HANDLE;
      return -1;
    }
  }
  in_addr all{};
  all.s_addr = INADDR_BROADCAST;
  const sockaddr_in to = Net_SocketAddress(all, port);
  const ssize_t n = sendto(m_broadcast, bytes, static_cast<size_t>(length), MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (n < 0) return -2;
  if (n < length) return -3;
  return 0;
}

// ---------------------------------------------------------------------------
// Receiving

void vxSocket::DropBadHeader() {
  static BoundedLine line(&dbg_csol, "Network: bad packet header from %s");
  line.Output("Network: bad packet header from %s, connection dropped\n", m_address);
  Close();
}

void vxSocket::Dispatch(vxServer* server, const uint8_t* bytes, int32_t length) {
  if (server)
    server->HandleMessage(this, bytes, length);
  else
    Deliver(length, bytes);
}

// Delivers each complete message in hand; false only for a bad header. m_expected is 0 before a
// header is judged, -1 for data without one, else the full length with header. With 100 bytes in
// hand and lengths 40 and 80, the first is delivered and the second stays, 20 bytes short, for the
// next read.
bool vxSocket::TakeMessages(vxServer* server) {
  while (!m_doomed) {
    const int32_t have = m_received - m_start;
    const uint8_t* at = m_receive + m_start;
    if (m_expected == 0) {
      if (have == 0) {
        m_start = m_received = 0;
        return true;
      }
      int32_t total = 0;
      switch (Net_ClassifyHeader(at, std::min(have, NET_HEADER_SIZE), &total)) {
        case NetHeader::Partial: return true;
        case NetHeader::Unframed: m_expected = -1; return true;
        case NetHeader::Bad: return false;
        case NetHeader::Framed: m_expected = total; break;
      }
    }
    if (m_expected < 0 || have < m_expected) return true;
    const int32_t length = m_expected;
    // The state moves past the message before it is delivered: a handler may call Close, and
    // changes made afterwards would spoil its reset.
    m_expected = 0;
    m_start += length;
    // The bytes stay put while they are delivered: nothing reads this
    // socket again until the delivery ends.
    Dispatch(server, at, length);
  }
  return true;
}

// True when bytes arrived, or when a read of this socket is already under way; false when nothing
// came or the connection was dropped for a bad header or lack of memory.
bool vxSocket::ReadPackets(vxServer* server) {
  // A wait inside a delivery (a connect polling the servers) must not read
  // this socket again underneath the message being delivered.
  if (m_reading) return true;
  NetHold hold(this);
  if (!GrowReceive(NET_HEADER_SIZE)) return false;
  m_reading = true;
  bool any = false;
  int64_t taken = 0;
  while (!m_doomed && m_handle != NET_NO_HANDLE) {
    // Messages are taken before the share per poll is tested, so what the last recv brought is
    // handled before the loop ends. An unfinished message stays in the buffer, with its length in
    // m_expected.
    if (!TakeMessages(server)) {
      DropBadHeader();
      m_reading = false;
      return false;
    }
    // A peer that sends without pause is read a bounded share per poll, so
    // the step ends; the rest waits in the system for the next poll.
    if (m_doomed || m_handle == NET_NO_HANDLE || taken >= NET_READ_PER_POLL) break;
    // Room for more: the part of a message in hand moves to the front; a
    // full buffer grows (a framed message to at most its announced size, as
    // its bytes arrive; raw data by doubling, to the cap).
    if (m_start > 0) {
      std::memmove(m_receive, m_receive + m_start, static_cast<size_t>(m_received - m_start));
      m_received -= m_start;
      m_start = 0;
    }
    if (m_received == m_receiveSize) {
      // Data without a header that has filled the largest buffer stops here and is delivered as
      // one message below.
      if (m_expected < 0 && m_received >= NET_MAX_MESSAGE) break;
      const int32_t doubled = static_cast<int32_t>(std::min<int64_t>(int64_t{m_receiveSize} * 2, NET_MAX_MESSAGE));
      // From 4096 bytes, a message of 10000 grows the buffer to 8192 and then to exactly 10000.
      // There has to be room before recv, because a read of size 0 returns 0, just as a closed
      // connection does.
      if (!GrowReceive(m_expected > 0 ? std::min(m_expected, doubled) : doubled)) {
        DropBadHeader();
        m_reading = false;
        return false;
      }
    }
    const ssize_t n = recv(m_handle, m_receive + m_received, static_cast<size_t>(m_receiveSize - m_received),
                           MSG_DONTWAIT | m_receiveFlags);
    if (n <= 0) break;  // nothing more for now, or closed by the peer
    any = true;
    taken += n;
    m_received += static_cast<int32_t>(n);
  }
  // Data without a header goes as one message with all that came.
  if (!m_doomed && m_expected < 0 && m_received > m_start) {
    // The offsets are kept in locals and the state is cleared before delivery, so the next bytes
    // are judged for a header again and a Close by the handler stands.
    const int32_t start = m_start, length = m_received - m_start;
    m_expected = 0;
    m_start = m_received = 0;
    Dispatch(server, m_receive + start, length);
  }
  // Still within the hold, so the flag is written before a doomed object is deleted.
  m_reading = false;
  return any;
}

// Delivers the waiting datagrams one at a time. An empty datagram gives 0 and is delivered too;
// only a negative result ends the loop, since UDP has no end of connection.
void vxSocket::ReadUDP() {
  if (m_reading) return;
  NetHold hold(this);
  m_reading = true;
  while (!m_doomed && m_handle != NET_NO_HANDLE) {
    const int available = Net_Available(m_handle);
    if (available > m_receiveSize && !GrowReceive(m_receiveSize + NET_UDP_GROWTH)) break;
    // Without a buffer there is nowhere to read to, and a read of size 0 would still take a
    // datagram off the system's queue.
    if (m_receiveSize <= 0) break;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(m_handle, m_receive, static_cast<size_t>(m_receiveSize), MSG_DONTWAIT | m_receiveFlags,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) break;
    // The sender is stored before the delivery, so during the event the socket's address and port
    // are those of this datagram; the next one overwrites them.
    Net_AddressToText(from.sin_addr, m_address);
    m_port = ntohs(from.sin_port);
    Deliver(static_cast<int32_t>(n), m_receive);
  }
  m_reading = false;
}

// Strips a header if there is one and raises the data event with a copy, because bytes points into
// the receive buffer that later reads overwrite. Data without a header goes whole, and an empty
// payload still raises an event, with an empty buffer.
void vxSocket::Deliver(int32_t length, const uint8_t* bytes) {
  if (Net_DebugDump) Net_HexDump("RCV : ", bytes, length);
  const uint8_t* payload = bytes;
  int32_t size = length;
  if (length >= NET_HEADER_SIZE && Net_Word(bytes) == NET_FRAME_TAG && Net_Word(bytes + 4) == NET_HEADER_SIZE) {
    payload = bytes + NET_HEADER_SIZE;
    // The announced length is capped by what really came: with a 12 byte header, 100 bytes
    // announcing 500 give 88. Comparing unsigned keeps a huge value from turning negative.
    size = static_cast<int32_t>(std::min<uint32_t>(Net_Word(bytes + 8), uint32_t(length - NET_HEADER_SIZE)));
  }
  // A fixed buffer of alignment 1 over a copy of the payload (no zero fill
  // first).
  int index = -1;
  if (size > 0) {
    void* copy = MEM_ALLOC_NOCLEAR(static_cast<size_t>(size));
    std::memcpy(copy, payload, static_cast<size_t>(size));
    index = Buffer_CreateFromMemory(copy, size, true);
  } else {
    index = Buffer_Create(0, BUFFER_FIXED, 1);
  }
  IBuffer* buffer = Buffer_Get(index);
  if (!buffer) return;
  // Taken before the event, as the handler may delete the buffer and leave this pointer dangling.
  // The index alone would not show that, since it can belong to another buffer by then.
  const uint64_t serial = buffer->Serial();
  Network_RaiseDataEvent(m_id, index, size);
  // The buffer lives only for the event; one the script put in its place
  // after deleting it stays.
  if (IBuffer* still = Buffer_Get(index); still && still->Serial() == serial) Buffer_Free(index);
}
