#pragma once
// A builder-made game with compiled test events, loaded without a window:
// the chunks are dispatched, every code entry is bound to the test's
// compiled function of its name, and the instance slots get their names.
// Events write what they see into an event log.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Builder/Builder_Game.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Sprite/Sprite_Main.h"
#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Code/Code_With.h"
#include "IO/IO_Async.h"
#include "IO/LoadSave.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Object/Object_Target.h"
#include "Platform/Console.h"
#include "Room/Room_Main.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Run/Run_Game.h"
#include "Run/Run_GameLink.h"
#include "Run/Run_Header.h"
#include "Run/Run_Loop.h"
#include "Run/Run_Register.h"
#include "Run/Run_Reset.h"
#include "Run/Run_Step.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"

// The event log of the running test.
inline std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}
inline void LogEvent(const std::string& text) { EventLog().push_back(text); }
// "name:id" of an instance.
inline std::string Tag(const char* name, const CObjInstance* inst) {
  return std::string(name) + ":" + std::to_string(inst ? inst->id : 0);
}

class GameFixture : public ::testing::Test {
 protected:
  // As a run starts (areas reset, variables registered, services
  // installed), the consoles captured; TearDown resets the areas again.
  void SetUp() override;
  void TearDown() override;

  // Builds, loads and binds the game; slots names the instance slots.
  void Load(const vxbuilder::GameDef& game, LinkTable& table, std::initializer_list<const char*> slots = {}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(game, &bytes, &error)) << error;
    char* why = nullptr;
    ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "test.win", &why)) << (why ? why : "");
    ASSERT_TRUE(LoadGameData(&error)) << error;
    for (CCode* c = Code_List; c; c = c->m_next) {
      std::string name = std::string("cvx_") + c->m_name;
      for (NativeFunction* f = table.natives; f; f = f->next)
        if (name == f->name) {
          c->m_nativeEvent = f->event;
          c->m_nativeScript = f->script;
        }
    }
    Variable_Instance_SetSlotCount(int32_t(slots.size()));
    int32_t i = 0;
    for (const char* s : slots) Variable_Instance_BindSlot(i++, Code_Variable_FindOrAdd(s));
  }
  // Load, then StartGame (the first room starts).
  void Start(const vxbuilder::GameDef& game, LinkTable& table, std::initializer_list<const char*> slots = {}) {
    Load(game, table, slots);
    ASSERT_TRUE(StartGame());
  }

  CObjInstance* Make(int32_t object, float x = 0, float y = 0) {
    return Instance_Find(Instance_Create(x, y, object));
  }

  std::string errors;  // the user console: error reports
  std::string debug;   // the debug console
};

// An object of a test game with its events, each bound to the compiled
// function "cvx_Object_<name>_<Event>_<number>".
struct EventSpec {
  int32_t type, number;
};
inline void AddObject(vxbuilder::GameDef& g, const std::string& name, int32_t parent,
                      std::initializer_list<EventSpec> events, uint32_t flags = 2, int32_t depth = 0) {
  vxbuilder::ObjectDef o;
  o.name = name;
  o.parent = parent;
  o.flags = flags;
  o.depth = depth;
  for (EventSpec e : events) {
    std::string code = "Object_" + name + "_" + Link_EventWord(e.type) + "_" + std::to_string(e.number);
    o.events.push_back({e.type, e.number, g.AddCode(code)});
  }
  g.objects.push_back(o);
}
// A room with instances {x, y, object, id, creation code name or ""}.
struct PlacedInstance {
  int32_t x, y, object, id;
  const char* code;
};
inline void AddRoom(vxbuilder::GameDef& g, const std::string& name, std::initializer_list<PlacedInstance> instances,
                    const char* roomCode = nullptr, int32_t speed = 30) {
  vxbuilder::RoomDef r;
  r.name = name;
  r.speed = speed;
  if (roomCode) r.code = g.AddCode(roomCode);
  for (const PlacedInstance& p : instances)
    r.instances.push_back({p.x, p.y, p.object, p.id, p.code && *p.code ? g.AddCode(p.code) : -1});
  g.rooms.push_back(r);
}
