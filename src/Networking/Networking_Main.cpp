/*
 * Keeps the table of sockets and servers and raises the network events. Network_Poll walks the
 * slots once per step, reading free-standing sockets itself and leaving accepted clients to their
 * server's Poll. The Raise functions empty and refill one shared map, then hand over to the
 * dispatcher with async_load pointing at that map. Slots own their objects: Network_FreeSlot
 * detaches them from the other slots, closes them and gives up the reference. Network_Reset clears
 * the table but keeps the map and the dispatcher.
 */
#include "Networking/Networking_Main.h"

#include "Platform/Console.h"

#include "IO/IO_Async.h"
#include "Networking/Networking_Server.h"
#include "Networking/Networking_Socket.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

struct State {
  NetworkSlot slots[NETWORK_SLOTS];
};
State s;

// Other event 68 in every instance that has it, object by object.
void DispatchToInstances(bool regardless) {
  // Marks the start of this round: instances created by the event's own code are skipped, so an
  // event that creates instances cannot feed its own loop.
  const uint64_t pass = Instance_BeginPass();
  Object_ForEachWithEvent(EVENT_OTHER, NETWORK_EVENT, [&](CGameObject* o) {
    for (int32_t i = 0; i < o->m_instances.Count(); ++i) {
      CObjInstance* inst = o->m_instances.At(i);
      if (!inst->Live() || Instance_MadeAfter(inst, pass)) continue;
      if (regardless)
        PerformEvent(inst, inst, inst->object ? inst->object->m_index : -1, EVENT_OTHER, NETWORK_EVENT);
      else
        Event_Perform(inst, inst, EVENT_OTHER, NETWORK_EVENT);
    }
  });
}

// The event map is made once and used again while it lives, as the data
// structures outlive a restart; the dispatcher is wiring.
struct Kept {
  int32_t eventMap = -1;
  // The object is remembered beside the index, in case the index names a different map after a
  // destroy; that one must not be cleared.
  const CDS_Map* eventMapObject = nullptr;
  NetworkDispatcher dispatcher = DispatchToInstances;
};
Kept kept;

// The event map, empty: made on first use (or again when a script destroyed
// it), else cleared.
int32_t ReadyEventMap() {
  const CDS_Map* map = kept.eventMap >= 0 ? DsMap_Get(kept.eventMap) : nullptr;
  if (!map || map != kept.eventMapObject) {
    kept.eventMap = DsMap_Create();
    kept.eventMapObject = DsMap_Get(kept.eventMap);
  } else {
    DsMap_Clear(kept.eventMap);
  }
  return kept.eventMap;
}

void Dispatch(bool regardless) {
  // The former index is put back afterwards, so an event raised inside another async event leaves
  // the outer async_load intact.
  const int32_t saved = Async_SetLoadIndex(kept.eventMap);
  kept.dispatcher(regardless);
  Async_SetLoadIndex(saved);
}

void ClearSlot(NetworkSlot& slot) { slot = NetworkSlot{}; }

}  // namespace

NetworkSlot* Network_Slot(int32_t id) { return id >= 0 && id < NETWORK_SLOTS ? &s.slots[id] : nullptr; }

int32_t Network_FindFreeSlot() {
  for (int32_t id = 0; id < NETWORK_SLOTS; ++id) {
    if (!s.slots[id].inUse) {
      ClearSlot(s.slots[id]);
      s.slots[id].inUse = true;
      return id;
    }
  }
  return -1;
}

int32_t Network_TakeClientSlot(vxSocket* client) {
  const int32_t id = Network_FindFreeSlot();
  if (id < 0) return -1;
  s.slots[id].ownedByServer = true;
  s.slots[id].socket = client;
  return id;
}

void Network_FreeSlot(int32_t id) {
  NetworkSlot* slot = Network_Slot(id);
  if (!slot || !slot->inUse) return;
  vxSocket* socket = slot->socket;
  vxServer* server = slot->server;
  // Cleared before the teardown, so a nested call for this id returns at the inUse check and
  // nothing is released twice.
  ClearSlot(*slot);
  if (server) {
    // Its clients stay in use as free-standing sockets.
    for (NetworkSlot& other : s.slots) {
      // RemoveClient is false for a socket outside this server's set, so clients of other servers
      // keep their owner.
      if (other.inUse && other.ownedByServer && other.socket && server->RemoveClient(other.socket))
        other.ownedByServer = false;
    }
    server->Stop();
    Net_Release(server);
  }
  if (socket) {
    // Servers keep plain pointers in their sets and must drop this one before the release.
    // RemoveClient reads m_state to pick its counter, so the state changes only afterwards.
    for (NetworkSlot& other : s.slots)
      if (other.inUse && other.server) other.server->RemoveClient(socket);
    socket->Close();
    socket->m_state = NET_STATE_DISCONNECTED;
    Net_Release(socket);
  }
}

int32_t Network_FreeSlotBySocket(vxSocket* socket) {
  for (int32_t id = 0; id < NETWORK_SLOTS; ++id) {
    if (s.slots[id].inUse && s.slots[id].socket == socket) {
      Network_FreeSlot(id);
      return id;
    }
  }
  return -1;
}

void Network_FreeAll() {
  // The order of ids does not matter: a client with a lower id leaves its server's set first, and
  // one with a higher id is freed later as a free-standing socket.
  for (int32_t id = 0; id < NETWORK_SLOTS; ++id) Network_FreeSlot(id);
  // What peers made the bounded lines leave out is said before the run ends.
  Console_ReportDroppedLines();
}

void Network_Reset() {
  Network_FreeAll();
  s = {};
  VX_OWN(Net_Settings) = {};
}

void Network_Poll() {
  for (int32_t id = 0; id < NETWORK_SLOTS; ++id) {
    NetworkSlot& slot = s.slots[id];
    if (!slot.inUse) continue;
    if (vxServer* server = slot.server) {
      server->Poll();
      continue;
    }
    vxSocket* socket = slot.socket;
    if (!socket) continue;
    // Keeps the socket object alive while its calls run event code that may free the slot; Doomed
    // is checked after CheckConnect for the same reason.
    NetHold hold(socket);
    socket->CheckConnect();
    // A server sends and reads for its own clients.
    if (socket->Doomed() || slot.ownedByServer) continue;
    socket->Flush();
    if (!socket->m_receive || socket->m_connectPending) continue;
    if (socket->m_type == NET_TYPE_TCP)
      socket->ReadPackets(nullptr);
    else if (socket->m_type == NET_TYPE_UDP)
      socket->ReadUDP();
  }
}

int32_t Network_PollServers() {
  int32_t count = 0;
  for (NetworkSlot& slot : s.slots) {
    if (slot.inUse && slot.server) {
      // Counted before Poll, which may run an event that frees the server.
      ++count;
      slot.server->Poll();
    }
  }
  return count;
}

void Network_RaiseConnectEvent(int32_t server, int32_t socket, int32_t port, const char* address, bool connected) {
  const int32_t map = ReadyEventMap();
  DsMap_AddReal(map, "type", connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
  DsMap_AddReal(map, "id", server);
  DsMap_AddReal(map, "socket", socket);
  DsMap_AddReal(map, "port", port);
  DsMap_AddString(map, "ip", address ? address : "");
  Dispatch(false);
}

void Network_RaiseDataEvent(int32_t id, int32_t buffer, int32_t size) {
  const NetworkSlot* slot = Network_Slot(id);
  const vxSocket* from = nullptr;
  // For a server this is the listening socket, into which PollUDP writes each datagram's sender,
  // so ip and port name the peer.
  if (slot && slot->inUse) from = slot->server ? slot->server->Listening() : slot->socket;
  const int32_t map = ReadyEventMap();
  DsMap_AddReal(map, "type", NETWORK_EVENT_DATA);
  DsMap_AddReal(map, "id", id);
  DsMap_AddReal(map, "buffer", buffer);
  DsMap_AddReal(map, "size", size);
  DsMap_AddString(map, "ip", from ? from->m_address : "");
  DsMap_AddReal(map, "port", from ? from->m_port : 0);
  Dispatch(true);
}

void Network_RaiseNonBlockingEvent(int32_t socket, bool succeeded) {
  const int32_t map = ReadyEventMap();
  DsMap_AddReal(map, "type", NETWORK_EVENT_NONBLOCKING_CONNECT);
  DsMap_AddReal(map, "socket", socket);
  DsMap_AddReal(map, "succeeded", succeeded ? 1 : 0);
  Dispatch(false);
}

int32_t Network_EventMap() { return kept.eventMap; }

void Network_SetDispatcher(NetworkDispatcher dispatcher) {
  kept.dispatcher = dispatcher ? dispatcher : DispatchToInstances;
}
