#pragma once
// The socket table and the network events. Scripts hold socket and server
// ids: slots 0 to 63 of the table, handed out lowest first. A slot holds a
// socket or a server; a server's accepted clients take slots of their own
// (owned by the server, which reads them; the step's poll does not).
//
// Events (other event 68) fill the one network event map, made on first use
// and cleared before every event, with async_load naming it while the event
// runs. Data events run even while a room change is pending, so received
// data is never lost; the others are held back then like any event.
#include <cstdint>

class vxSocket;
class vxServer;

constexpr int32_t NETWORK_SLOTS = 64;
constexpr int32_t NETWORK_EVENT = 68;

constexpr int32_t NETWORK_EVENT_CONNECT = 1;
constexpr int32_t NETWORK_EVENT_DISCONNECT = 2;
constexpr int32_t NETWORK_EVENT_DATA = 3;
constexpr int32_t NETWORK_EVENT_NONBLOCKING_CONNECT = 4;

struct NetworkSlot {
  bool inUse = false;
  bool ownedByServer = false;
  vxSocket* socket = nullptr;
  vxServer* server = nullptr;
};

// The slot of an id (null outside 0 to 63).
NetworkSlot* Network_Slot(int32_t id);
// The first free slot, now in use and empty; -1 when all are taken.
int32_t Network_FindFreeSlot();
// A free slot for a server's accepted client; -1 when none is free.
int32_t Network_TakeClientSlot(vxSocket* client);
// Frees the slot: a server lets its clients go (their slots stay in use as
// free-standing sockets) and is destroyed; a socket leaves every server's
// set, is closed and destroyed. Objects busy delivering an event go when the
// delivery ends. No event.
void Network_FreeSlot(int32_t id);
// Frees the slot holding the socket; returns it, or -1.
int32_t Network_FreeSlotBySocket(vxSocket* socket);
void Network_FreeAll();
// The whole area back to the state of a new process: every socket and
// server freed, the settings of network_set_config and the dumps at their
// start values, no last result (tests).
void Network_Reset();

// Once a step: pending connects, servers, and the table's own sockets (what
// waits in their send queues goes first).
void Network_Poll();
// vxServer::Poll of every server in the table; returns how many there are.
int32_t Network_PollServers();

void Network_RaiseConnectEvent(int32_t server, int32_t socket, int32_t port, const char* address, bool connected);
void Network_RaiseDataEvent(int32_t id, int32_t buffer, int32_t size);
void Network_RaiseNonBlockingEvent(int32_t socket, bool succeeded);
// The network event map's index (-1 until the first event).
int32_t Network_EventMap();

// Who receives the events: every instance with other event 68 by default.
// Tests put a recorder in; null restores the default. The argument tells
// whether the event runs while a room change is pending.
using NetworkDispatcher = void (*)(bool regardless);
void Network_SetDispatcher(NetworkDispatcher dispatcher);
