// Network events reaching the instances of a small game: other event 68 in
// every instance that has it, async_load naming the event map; data events
// run while a room change is pending, connect events wait like any event.
#include "Function/Function_Networking.h"
#include "Networking/Networking_TestSupport.h"
#include "Object/Object_GameFixture.h"
#include "Session/Session_State.h"
#include "Test_Wait.h"

namespace {

LinkTable s_t;

// What a listener sees: "type:id" of each event, and the data it got.
CVX_EVENT_IN(s_t, objListener, Other, 68) {
  CDS_Map* map = DsMap_Get(AsyncLoadIndex);
  ASSERT_NE(map, nullptr);
  ScriptValue key = Value_MakeUndefined();
  auto number = [&](const char* name) {
    Value_SetString(&key, name);
    const DsMapEntry* e = map->Find(&key);
    return e ? static_cast<int>(e->value.real) : -99;
  };
  std::string text = Tag("net", *self) + " type=" + std::to_string(number("type"));
  if (number("type") == NETWORK_EVENT_DATA) {
    IBuffer* b = Buffer_Get(number("buffer"));
    text += " data=" + (b ? std::string(reinterpret_cast<const char*>(b->Data()), size_t(b->Size())) : "?");
    // The script drops the connection from inside its own data event.
    Network_FreeSlot(number("id"));
  }
  ReleaseValue(&key);
  LogEvent(text);
}

class NetworkEvents : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Function_Networking_Register();
    vxbuilder::GameDef g;
    AddObject(g, "objListener", -1, {{EVENT_OTHER, NETWORK_EVENT}});
    AddRoom(g, "rmTest", {});
    Start(g, s_t);
  }
  void TearDown() override {
    Network_FreeAll();
    Buffer_FreeAll();
    DsMap_FreeAll();
    Code_Function_Free();
    GameFixture::TearDown();
  }
};

TEST_F(NetworkEvents, DataReachesEveryListenerEvenWithARoomChangePending) {
  CObjInstance* a = Make(0);
  CObjInstance* b = Make(0);
  vxServer* server = new vxServer(true);
  ASSERT_EQ(server->Start(NET_TYPE_TCP, 0, 4, false), 0);
  const int32_t id = Network_FindFreeSlot();
  Network_Slot(id)->server = server;
  server->SetId(id);

  Run_RequestRoom(0);  // a room change is pending: the connect event waits
  Peer peer;
  ASSERT_TRUE(peer.ConnectTcp(server->Port()));
  PollUntil([&] { return server->ClientCount() != 0; }, [] { Network_Poll(); });
  ASSERT_EQ(server->ClientCount(), 1);
  EXPECT_TRUE(EventLog().empty());

  // Two messages in one read: the first event's script drops the client,
  // so the second is never delivered, and nothing is freed under the read.
  peer.Send(Packet("hello") + Packet("never"));
  PollUntil([] { return !EventLog().empty(); }, [] { Network_Poll(); });
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Tag("net", a) + " type=3 data=hello",
                                                  Tag("net", b) + " type=3 data=hello"}));
  EXPECT_EQ(AsyncLoadIndex, -1);
  EXPECT_EQ(server->ClientCount(), 0);
  Run_ClearRoomRequest();
}

}  // namespace
