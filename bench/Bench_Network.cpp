// Framed messages from a client socket to a server on loopback, each
// delivered as a data event (buffer, event map, dispatch), against the floor:
// a plain blocking-socket loop that sends the same bytes and reads them back
// whole. Messages per second are items, MB/s bytes. And the frame time of a
// raw server that sends 64 KB a step to every client while none of them
// reads: the step's sends and its network poll.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Networking/Networking_Main.h"
#include "Networking/Networking_Server.h"
#include "Networking/Networking_Socket.h"
#include "Platform/Console.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

int64_t g_delivered = 0;
void Count(bool) { ++g_delivered; }

// A server on any free port in a slot of the table, the console quiet; null
// (the benchmark skipped) when it cannot listen.
vxServer* QuietServer(benchmark::State& state, bool raw, int32_t maxClients, std::string* quiet) {
  dbg_csol.SetEchoToStdout(false);
  dbg_csol.SetCapture(quiet);
  auto* server = new vxServer(raw);
  if (server->Start(NET_TYPE_TCP, 0, maxClients, false) != 0) {
    state.SkipWithError("no server");
    return nullptr;
  }
  const int32_t serverId = Network_FindFreeSlot();
  Network_Slot(serverId)->server = server;
  server->SetId(serverId);
  return server;
}

void BM_NetworkFramed(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  std::string quiet;
  Network_SetDispatcher(Count);
  vxServer* server = QuietServer(state, false, 4, &quiet);
  if (!server) return;
  const int32_t clientId = Network_FindFreeSlot();
  auto* client = new vxSocket(NET_TYPE_TCP);
  client->SetReceiveBuffer(NET_RECEIVE_SOCKET);
  client->m_id = clientId;
  Network_Slot(clientId)->socket = client;
  if (client->Connect("127.0.0.1", server->Port()) != 0) {
    state.SkipWithError("no connect");
    return;
  }
  std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
  g_delivered = 0;
  for (auto _ : state) {
    const int64_t target = g_delivered + 1;
    client->WritePacket(payload.data(), size);
    while (g_delivered < target) server->Poll();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t{size});
  Network_FreeAll();
  Network_SetDispatcher(nullptr);
  Buffer_FreeAll();
  DsMap_FreeAll();
  dbg_csol.SetCapture(nullptr);
  dbg_csol.SetEchoToStdout(true);
}
BENCHMARK(BM_NetworkFramed)->Arg(64)->Arg(64 << 10);

void BM_NetworkBlockingFloor(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
  const int writer = socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  connect(writer, reinterpret_cast<sockaddr*>(&at), sizeof at);
  const int reader = accept(listener, nullptr, nullptr);
  std::vector<uint8_t> out(size, 0x5A), in(size);
  for (auto _ : state) {
    send(writer, out.data(), size, MSG_NOSIGNAL);
    size_t got = 0;
    while (got < size) {
      const ssize_t n = recv(reader, in.data() + got, size - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    benchmark::DoNotOptimize(in.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
  close(reader);
  close(writer);
  close(listener);
}
BENCHMARK(BM_NetworkBlockingFloor)->Arg(64)->Arg(64 << 10);

// One iteration is one step: a 64 KB packet to each client, then the poll.
// The clients connect and never read, so after the first steps every send
// waits in (and then is refused by) a full queue; iterations(600) is ten
// seconds of a game at 60 steps a second, from the first step on; "last_us"
// is the mean step of the last 100, once every queue is full.
void BM_NetworkRawServerToClientsThatNeverRead(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  std::string quiet;
  Network_SetDispatcher(nullptr);
  vxServer* server = QuietServer(state, true, NET_MAX_CLIENTS, &quiet);
  if (!server) return;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(server->Port()));
  std::vector<int> peers;
  for (int i = 0; i < clients; ++i) {
    peers.push_back(socket(AF_INET, SOCK_STREAM, 0));
    connect(peers.back(), reinterpret_cast<sockaddr*>(&at), sizeof at);
  }
  while (server->ClientCount() < clients) Network_Poll();
  std::vector<vxSocket*> sockets;
  for (int32_t id = 0; id < NETWORK_SLOTS; ++id)
    if (Network_Slot(id)->inUse && Network_Slot(id)->ownedByServer) sockets.push_back(Network_Slot(id)->socket);
  std::vector<uint8_t> payload(64 << 10, 0x5A);
  int64_t taken = 0, refused = 0, step = 0;
  std::chrono::steady_clock::time_point lastStart;
  for (auto _ : state) {
    if (++step == int64_t(state.max_iterations) - 99) lastStart = std::chrono::steady_clock::now();
    for (vxSocket* s : sockets) (s->WritePacket(payload.data(), int32_t(payload.size())) > 0 ? taken : refused) += 1;
    Network_Poll();
  }
  state.counters["taken"] = double(taken);
  state.counters["refused"] = double(refused);
  state.counters["last_us"] =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - lastStart).count() / 100;
  Network_FreeAll();
  for (int fd : peers) close(fd);
  Buffer_FreeAll();
  DsMap_FreeAll();
  dbg_csol.SetCapture(nullptr);
  dbg_csol.SetEchoToStdout(true);
}
BENCHMARK(BM_NetworkRawServerToClientsThatNeverRead)
    ->Arg(0)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
