// The network built-ins. Each sets its default result, then checks its
// arguments (count and kinds: reals, and strings for hosts) and keeps the
// default when a check fails. Ids are reals truncated toward zero.
#include "Function/Function_Networking.h"

#include <cmath>
#include <cstring>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Networking/Networking_Main.h"
#include "Networking/Networking_Server.h"
#include "Networking/Networking_Socket.h"
#include "Session/Session_CommandLine.h"

namespace {

// Short names for the argument kinds, so that a check list reads like a signature: {R, S, R} is
// real, string, real.
constexpr uint32_t R = VALUE_REAL;
constexpr uint32_t S = VALUE_STRING;

// Gives 3 for 3.9 and -2 for -2.7. Anything outside the 32-bit range gives -1, and so does NaN,
// which fails both comparisons; without the test the cast would be undefined. The kind is not
// looked at, so call it only after Builtin_CheckArgs.
int32_t Int(const ScriptValue& v) {
  const double d = std::trunc(v.real);
  return d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int32_t>(d) : -1;
}

// A string value may hold a null pointer; the socket calls get "" instead.
const char* Text(const ScriptValue& v) { return v.str ? v.str : ""; }

// The socket a send or a time-out acts on: the slot's socket, or its
// server's listening socket; null for a free or empty slot.
vxSocket* SlotSocket(int32_t id) {
  const NetworkSlot* slot = Network_Slot(id);
  if (!slot || !slot->inUse) return nullptr;
  return slot->server ? slot->server->Listening() : slot->socket;
}

// The first size bytes of a buffer; a size beyond the buffer is cut to it.
bool Bytes(const ScriptValue& buffer, const ScriptValue& size, const uint8_t** bytes, int32_t* length) {
  // Fails for an unknown buffer or a negative size, which includes sizes that Int could not
  // represent. A size of 500 on a buffer of 200 bytes gives a length of 200.
  IBuffer* b = Buffer_Get(Int(buffer));
  const int32_t n = Int(size);
  if (!b || n < 0) return false;
  *bytes = b->Data();
  *length = n < b->Size() ? n : b->Size();
  return true;
}

void Bluetooth(int32_t type) {
  // Only reports: the caller carries on with the creation afterwards.
  if (type == NET_TYPE_BLUETOOTH) Code_Error_Report("Error: Bluetooth not yet implemented", false);
}

BUILTIN(F_CreateSocket) {
  Value_SetReal(result, -1);
  if (!Builtin_CheckArgs(argc, args, {R})) return;
  // Comes after the argument check, so a refused call does not start the network. Many built-ins
  // here make this call, so it is reached again and again in a run.
  Net_Startup();
  const int32_t type = Int(args[0]);
  Bluetooth(type);
  // The slot is found before the socket is allocated, so a full table answers -1 with nothing to
  // clean up.
  const int32_t id = Network_FindFreeSlot();
  if (id < 0) return;
  auto* socket = new vxSocket(type);
  socket->m_id = id;
  socket->SetReceiveBuffer(NET_RECEIVE_SOCKET);
  // Only a UDP socket is opened at creation; the other types leave here unopened.
  if (type == NET_TYPE_UDP) socket->OpenUDP();
  Network_Slot(id)->socket = socket;
  Value_SetReal(result, id);
}

void CreateServer(ScriptValue* result, int argc, ScriptValue* args, bool raw) {
  Value_SetReal(result, -1);
  if (!Builtin_CheckArgs(argc, args, {R, R, R})) return;
  Net_Startup();
  const int32_t type = Int(args[0]), port = Int(args[1]), maxClients = Int(args[2]);
  // Checked before a slot is looked for, so an illegal count takes nothing from the table. Both 1
  // and NET_MAX_CLIENTS are allowed.
  if (maxClients < 1 || maxClients > NET_MAX_CLIENTS) {
    Code_Error_Report("Illegal number of clients for server", false);
    return;
  }
  Bluetooth(type);
  const int32_t id = Network_FindFreeSlot();
  if (id < 0) return;
  auto* server = new vxServer(raw);
  // The server goes into its slot before it starts, so a failed start is undone by freeing the
  // slot. It is told its id only once it has started.
  Network_Slot(id)->server = server;
  if (server->Start(type, port, maxClients, false) != 0) {
    Network_FreeSlot(id);
    return;
  }
  server->SetId(id);
  Value_SetReal(result, id);
}

BUILTIN(F_CreateServer) { CreateServer(result, argc, args, false); }
BUILTIN(F_CreateServerRaw) { CreateServer(result, argc, args, true); }

// A connect on an id without a socket answers -1.
void Connect(ScriptValue* result, int argc, ScriptValue* args, bool raw) {
  Value_SetReal(result, 0);
  if (!Builtin_CheckArgs(argc, args, {R, S, R})) return;
  Net_Startup();
  const NetworkSlot* slot = Network_Slot(Int(args[0]));
  // Only the slot's own socket will do here; unlike SlotSocket, this does not fall back on a
  // server's listening socket.
  vxSocket* socket = slot && slot->inUse ? slot->socket : nullptr;
  if (!socket) {
    Value_SetReal(result, -1);
    return;
  }
  const int32_t port = Int(args[2]);
  Value_SetReal(result, raw ? socket->ConnectRaw(Text(args[1]), port) : socket->Connect(Text(args[1]), port));
}

BUILTIN(F_Connect) { Connect(result, argc, args, false); }
BUILTIN(F_ConnectRaw) { Connect(result, argc, args, true); }

void Send(ScriptValue* result, int argc, ScriptValue* args, bool framed) {
  Value_SetReal(result, -1);
  if (!Builtin_CheckArgs(argc, args, {R, R, R})) return;
  Net_Startup();
  vxSocket* socket = SlotSocket(Int(args[0]));
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  // No socket, no such buffer and a negative size all keep the default of -1. The socket is tested
  // first, so the buffer is not looked up without one.
  if (!socket || !Bytes(args[1], args[2], &bytes, &length)) return;
  Value_SetReal(result, framed ? socket->WritePacket(bytes, length) : socket->Write(bytes, length));
}

BUILTIN(F_SendPacket) { Send(result, argc, args, true); }
BUILTIN(F_SendRaw) { Send(result, argc, args, false); }

BUILTIN(F_SendBroadcast) {
  // The default is 0 here, where the other sends use -1.
  Value_SetReal(result, 0);
  if (!Builtin_CheckArgs(argc, args, {R, R, R, R})) return;
  Net_Startup();
  vxSocket* socket = SlotSocket(Int(args[0]));
  if (!socket) return;
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  if (!Bytes(args[2], args[3], &bytes, &length)) {
    // Bytes fails for two reasons, so the buffer is looked up again to tell them apart: a missing
    // buffer is reported, a negative size is passed over in silence.
    if (!Buffer_Get(Int(args[2]))) Code_Error_Report("Illegal Buffer ID", false);
    return;
  }
  const int rc = socket->SendBroadcast(Int(args[1]), bytes, length);
  // SendBroadcast answers 0 for success, which is turned into the number of bytes after the cut to
  // the buffer's size. Other codes go to the script unchanged.
  Value_SetReal(result, rc == 0 ? length : rc);
}

void SendUdp(ScriptValue* result, int argc, ScriptValue* args, bool framed) {
  Value_SetReal(result, -1);
  if (!Builtin_CheckArgs(argc, args, {R, S, R, R, R})) return;
  Net_Startup();
  vxSocket* socket = SlotSocket(Int(args[0]));
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  if (!socket || !Bytes(args[3], args[4], &bytes, &length)) return;
  // The host and port sit between the socket and the buffer, so the buffer and size are arguments
  // 3 and 4 here, not 1 and 2 as in Send. Framing is passed on as a flag instead of choosing
  // between two methods.
  Value_SetReal(result, socket->SendTo(Text(args[1]), Int(args[2]), bytes, length, framed));
}

BUILTIN(F_SendUdp) { SendUdp(result, argc, args, true); }
BUILTIN(F_SendUdpRaw) { SendUdp(result, argc, args, false); }

BUILTIN(F_Resolve) {
  // Makes the result a string even when the argument is refused. A host that does not resolve
  // gives an empty string.
  Value_SetString(result, nullptr);
  if (!Builtin_CheckArgs(argc, args, {S})) return;
  Net_Startup();
  char text[NET_ADDRESS_TEXT];
  Value_SetString(result, Net_ResolveToText(Text(args[0]), text) ? text : "");
}

BUILTIN(F_ReceivePacket) {
  Value_SetReal(result, 0);
  if (!Builtin_CheckArgs(argc, args, {R, R, R})) return;
  if (!Buffer_Get(Int(args[1]))) Code_Error_Report("Illegal Buffer ID", false);
}

BUILTIN(F_Destroy) {
  Value_SetReal(result, -1);
  if (!Builtin_CheckArgs(argc, args, {R})) return;
  Network_FreeSlot(Int(args[0]));
}

BUILTIN(F_SetTimeout) {
  Value_SetReal(result, 0);
  if (!Builtin_CheckArgs(argc, args, {R, R, R})) return;
  Net_Startup();
  if (vxSocket* socket = SlotSocket(Int(args[0]))) Value_SetReal(result, socket->SetTimeouts(Int(args[1]), Int(args[2])));
}

BUILTIN(F_SetConfig) {
  Value_SetReal(result, 0);
  if (!Builtin_CheckArgs(argc, args, {R, R})) return;
  // The parameter number is truncated, so 1.9 selects case 1.
  switch (Int(args[0])) {
    case 0:
      Net_SetConnectTimeout(Int(args[1]));
      break;
    case 1:
      // Reads the real directly, because Int would truncate 0.7 to 0 and turn the switch off.
      Net_SetNonBlockingConnect(args[1].real > 0.5);
      break;
    default:
      Code_Error_Report("network_set_config : unknown parameter", false);
      Value_SetReal(result, -1);
      break;
  }
}

}  // namespace

void Function_Networking_Register() {
  // Clears the socket table before the built-ins are added, so registering again drops what the
  // slots held.
  Network_FreeAll();
  Net_SetDebugDump(Run_Args.networkDebug);
  static const BuiltinEntry entries[] = {
      {"network_create_socket", F_CreateSocket, 1},
      {"network_create_server", F_CreateServer, 3},
      {"network_create_server_raw", F_CreateServerRaw, 3},
      {"network_connect", F_Connect, 3},
      {"network_connect_raw", F_ConnectRaw, 3},
      {"network_send_packet", F_SendPacket, 3},
      {"network_send_raw", F_SendRaw, 3},
      {"network_send_broadcast", F_SendBroadcast, 4},
      {"network_send_udp", F_SendUdp, 5},
      {"network_send_udp_raw", F_SendUdpRaw, 5},
      {"network_resolve", F_Resolve, 1},
      {"network_receive_packet", F_ReceivePacket, 3},
      {"network_destroy", F_Destroy, 1},
      {"network_set_timeout", F_SetTimeout, 3},
      {"network_set_config", F_SetConfig, 2},
  };
  Code_Function_AddAll(entries);
}
