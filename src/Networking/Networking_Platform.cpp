/*
 * Wraps POSIX socket calls and gives their failures classic error codes. Net_LastError turns errno
 * into a code, first through a table that also holds texts and then through a second list without
 * texts; Net_ErrorText goes from code to text, and Net_ReportError joins the two. They depend on
 * errno, so Net_LastError and Net_ReportError must be called straight after the failed call. The
 * rest opens, checks and closes handles and resolves IPv4 names, with Net_Resolve behind the text
 * version.
 */
#include "Networking/Networking_Platform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform/Console.h"

namespace {

// The sockets' library is started once for the process.
struct Kept {
  bool started = false;
};
Kept kept;

struct ErrorName {
  int err;  // errno
  int code;
  const char* text;
};

// The errno values with a classic code; the texts are the ones the logs
// have always shown.
const ErrorName kErrors[] = {
    {EINTR, 10004, "Error (WSAEINTR): interrupted system call\n"},
    {EBADF, 10009, "Error (WSAEBADF): bad file number\n"},
    {EACCES, 10013, "Error (WSAEACCES): permission denied\n"},
    {EFAULT, 10014, "Error (WSAEFAULT): bad address\n"},
    {EINVAL, 10022, "Error (WSAEINVAL): invalid argument\n"},
    {EMFILE, 10024, "Error (WSAEMFILE): too many open files\n"},
    {EWOULDBLOCK, 10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {EINPROGRESS, 10036, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {EALREADY, 10037, "Error (WSAEALREADY): operation already in progress\n"},
    {ENOTSOCK, 10038, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {EDESTADDRREQ, 10039, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {EPROTOTYPE, 10041, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {EPROTONOSUPPORT, 10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {EOPNOTSUPP, 10045, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {ETIMEDOUT, 10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {ECONNREFUSED, 10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
};
// No errno stands for it; kept so the code has its text.
const char kServiceNotFound[] = "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n";

// Other errno values keep the classic numbering where one exists.
int OtherCode(int err) {
  switch (err) {
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ECONNRESET: return 10054;
    case ECONNABORTED: return 10053;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETUNREACH: return 10051;
    case EHOSTUNREACH: return 10065;
    case EPIPE: return 10058;
    // An errno in neither list is offset: 2 becomes 10002, while 0 stays 0 for no error.
    default: return err ? 10000 + err : 0;
  }
}

}  // namespace

void Net_Startup() { kept.started = true; }
bool Net_Started() { return kept.started; }

int Net_LastError() {
  const int err = errno;
  for (const ErrorName& e : kErrors)
    if (e.err == err) return e.code;
  return OtherCode(err);
}

const char* Net_ErrorText(int code) {
  for (const ErrorName& e : kErrors)
    if (e.code == code) return e.text;
  // The codes OtherCode lists by name, such as 10054, have no text and give null, so
  // Net_ReportError stays silent for them.
  return code == 10108 ? kServiceNotFound : nullptr;
}

void Net_ReportError() {
  // A peer can cause these (a connection reset before it is accepted).
  static BoundedLine line(&dbg_csol, "Error (...)");
  if (const char* text = Net_ErrorText(Net_LastError())) line.Output("%s", text);
}

NetHandle Net_OpenTcp() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }
NetHandle Net_OpenUdp() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

void Net_CloseHandle(NetHandle handle) {
  if (handle == NET_NO_HANDLE) return;
  // Ends both directions even if another descriptor still refers to the socket, which close alone
  // would not do.
  shutdown(handle, SHUT_RDWR);
  close(handle);
}

bool Net_SetNonBlocking(NetHandle handle, bool on) {
  const int flags = fcntl(handle, F_GETFL, 0);
  if (flags < 0) return false;
  // Only O_NONBLOCK changes; the other status flags read above are written back.
  return fcntl(handle, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

int Net_Available(NetHandle handle) {
  if (handle == NET_NO_HANDLE) return 0;
  int n = 0;
  if (ioctl(handle, FIONREAD, &n) != 0) return 0;
  // 0 does not tell an idle connection from a closed one; a caller needs a read for that.
  return n > 0 ? n : 0;
}

bool Net_WaitReadable(NetHandle handle, int ms) {
  if (handle == NET_NO_HANDLE) return false;
  pollfd p{handle, POLLIN, 0};
  // A negative timeout would make poll wait without limit, so it becomes 0. Hang-ups and errors
  // also give a positive result, although only POLLIN is asked for.
  return poll(&p, 1, ms < 0 ? 0 : ms) > 0;
}

int Net_PendingError(NetHandle handle) {
  int err = 0;
  socklen_t len = sizeof err;
  // Both results are raw errno values, not the classic codes of Net_LastError.
  if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

bool Net_Resolve(const char* host, in_addr* out, int* error) {
  *error = 0;
  if (!host) host = "";
  if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
  // The strict four-part form is tried first, so a written address needs no lookup.
  if (inet_pton(AF_INET, host, out) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  // An empty name skips the lookup and ends as host not found.
  const int rc = *host ? getaddrinfo(host, nullptr, &hints, &found) : EAI_NONAME;
  if (rc == 0 && found) {
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
  }
  if (found) freeaddrinfo(found);
  *error = rc == EAI_AGAIN ? NET_ERROR_TRY_AGAIN : rc == EAI_FAIL ? NET_ERROR_NO_RECOVERY : NET_ERROR_HOST_NOT_FOUND;
  return false;
}

void Net_AddressToText(const in_addr& address, char out[NET_ADDRESS_TEXT]) {
  // s_addr is in network order, so its bytes in memory already run from the first number to the
  // last on any machine.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&address.s_addr);
  std::snprintf(out, NET_ADDRESS_TEXT, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

bool Net_ResolveToText(const char* host, char out[NET_ADDRESS_TEXT]) {
  in_addr a{};
  int error = 0;
  if (!Net_Resolve(host, &a, &error)) return false;
  Net_AddressToText(a, out);
  return true;
}

sockaddr_in Net_SocketAddress(const in_addr& address, int port) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr = address;
  // Network order puts the high byte first: port 6510 (0x196E) is stored as 0x19, 0x6E.
  s.sin_port = htons(static_cast<uint16_t>(port));
  return s;
}
