#pragma once
// The thin layer over POSIX sockets under the socket and server classes:
// handles, non-blocking mode, bytes waiting, waits, IPv4 name resolution and
// the error codes. Errors are numbered as the classic socket error codes
// (10035 "would block", 10061 "connection refused", ...) so that scripts and
// logs see the same numbers on every system; Net_LastError maps errno.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

using NetHandle = int;
constexpr NetHandle NET_NO_HANDLE = -1;

// Address text "%d.%d.%d.%d": at most 15 characters and the terminator.
constexpr size_t NET_ADDRESS_TEXT = 16;

// Name-resolution failures, returned by connects for a host that cannot be
// resolved (never 0 or -1).
constexpr int NET_ERROR_HOST_NOT_FOUND = 11001;
constexpr int NET_ERROR_TRY_AGAIN = 11002;
constexpr int NET_ERROR_NO_RECOVERY = 11003;

// Marks the layer started (POSIX sockets need no start-up); every built-in
// and server construction calls it.
void Net_Startup();
bool Net_Started();

// The classic code of the last failed socket call (from errno), 0 for none.
int Net_LastError();
// Prints the text for the last error on the debug console; codes without a
// text print nothing.
void Net_ReportError();
// The text for a code, or null.
const char* Net_ErrorText(int code);

// A TCP stream or UDP datagram socket, non-blocking and close-on-exec;
// NET_NO_HANDLE on failure.
NetHandle Net_OpenTcp();
NetHandle Net_OpenUdp();
// Shuts down both directions and closes; nothing for NET_NO_HANDLE.
void Net_CloseHandle(NetHandle handle);
bool Net_SetNonBlocking(NetHandle handle, bool on);
// Bytes that can be read now (0 when none or on error).
int Net_Available(NetHandle handle);
// Waits at most ms milliseconds for the handle to become readable (or
// closed by its peer).
bool Net_WaitReadable(NetHandle handle, int ms);
// The pending socket error (SO_ERROR, cleared by reading), as errno.
int Net_PendingError(NetHandle handle);

// "localhost" (exact case) is 127.0.0.1, a dotted IPv4 text is taken as it
// is, anything else goes to the system's lookup (first IPv4 result). False
// with *error set to one of the NET_ERROR_ codes when nothing is found.
bool Net_Resolve(const char* host, in_addr* out, int* error);
// The resolved address as text; false when it cannot be resolved.
bool Net_ResolveToText(const char* host, char out[NET_ADDRESS_TEXT]);
void Net_AddressToText(const in_addr& address, char out[NET_ADDRESS_TEXT]);
sockaddr_in Net_SocketAddress(const in_addr& address, int port);
