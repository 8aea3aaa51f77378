// The game-structure packet (type 2): code records with their bytecode,
// objects and their events, scripts, names and strings, room and instance
// creation code, timelines. Code addresses here are the bases of the
// breakpoint addresses the debugger sends back.
#include "Buffer/Buffer_Class.h"
#include "Code/Code_Function.h"
#include "Code/Code_Record.h"
#include "Code/VM_Format.h"
#include "Debug/Debug_Internal.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_Wire.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/Platform_Services.h"
#include "Room/Room_Main.h"
#include "Data/Data_Image.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// kVer opens the packet body; each other tag is the first word of the section that one of the
// Write functions below appends.
constexpr uint32_t kVer = 0x5645525F, kCode = 0x434F4445, kObj = 0x4F424A5F, kScrt = 0x53435254,
                   kFunc = 0x46554E43, kCcod = 0x43434F44, kTmln = 0x544D4C4E;
// WriteObjects indexes m_events up to this bound, so it must not exceed that array's size. The
// number itself is not sent.
constexpr int kEventTypes = 11;

// A code record's bytecode address; 0 for one without bytecode (compiled
// ahead as a native function).
const void* CodeAddress(const CCode* c) { return c && c->m_bytecode ? c->m_bytecode->data : nullptr; }

// Walks the linked list of records. How many qualify is known only after the walk, so the count
// goes through DebugCount instead of being written up front.
void WriteCode(DebugWriter& w) {
  w.U32(kCode);
  DebugCount n(w.Buffer());
  for (const CCode* c = Code_List; c; c = c->m_next) {
    // A skipped record must be neither written nor counted: Add runs once for each record that was
    // written in full.
    if (c->m_index < 0) continue;
    w.U32(uint32_t(c->m_index));
    w.String(c->m_name);
    const VMBuffer* b = c->m_bytecode;
    // A record without bytecode still goes out, as an empty block, so its index and name reach the
    // debugger.
    w.Block(b ? b->data : nullptr, b ? b->length : 0);
    n.Add();
  }
  n.Done();
}

void WriteObjects(DebugWriter& w) {
  w.U32(kObj);
  DebugCount n(w.Buffer());
  const int32_t count = Object_Count();
  for (int32_t i = 0; i < count; ++i) {
    const CGameObject* o = Object_Get(i);
    if (!o) continue;
    // Empty slots are left out, so position in the packet does not identify an object; its index
    // is sent with it.
    w.U32(uint32_t(o->m_index));
    // Only the low three flag bits are sent: flags of 0x0D go out as 5.
    w.U32(o->m_flags & 7u);
    w.U32(uint32_t(o->m_sprite));
    w.U32(uint32_t(o->m_mask));
    w.U32(uint32_t(o->m_depth));
    w.U32(uint32_t(o->m_parent));
    w.String(o->m_name);
    // Each type gets a group even when it has no events, because the type number is not written
    // and only the group's position tells it.
    for (int type = 0; type < kEventTypes; ++type) {
      const EventSlot& slot = o->m_events[type];
      DebugCount events(w.Buffer());
      for (int32_t number = 0; number < slot.count; ++number) {
        const CEvent* e = slot.events ? slot.events[number] : nullptr;
        if (!e) continue;
        // Gaps in the slot are dropped, so the event number is explicit: events at 0 and 3 give a
        // count of 2 with numbers 0 and 3.
        w.U32(uint32_t(number));
        w.U32(uint32_t(e->m_codeIndex));
        w.Address(CodeAddress(e->m_code));
        w.String(e->m_code ? e->m_code->m_name : nullptr);
        events.Add();
      }
      events.Done();
    }
    n.Add();
  }
  n.Done();
}

void WriteScripts(DebugWriter& w) {
  w.U32(kScrt);
  DebugCount n(w.Buffer());
  for (int32_t i = 0; i < Script_Count(); ++i) {
    const CScript* s = Script_Data(i);
    if (!s || s->m_codeIndex < 0) continue;
    // Scripts are identified by code index; the script's own slot number i is not sent.
    w.U32(uint32_t(s->m_codeIndex));
    w.Address(CodeAddress(s->GetCode()));
    w.String(s->m_name);
    n.Add();
  }
  n.Done();
}

// The counts here are written before their entries, so each loop must write an entry for every
// index, with a null name where a built-in is missing. Skipping one would shift everything after
// it.
void WriteNames(DebugWriter& w) {
  w.U32(kFunc);
  w.U32(uint32_t(Code_Function_Count));
  for (int32_t i = 0; i < Code_Function_Count; ++i) w.String(Code_Function_Table[i].name);
  const int32_t builtins = Variable_BuiltIn_Count();
  w.U32(uint32_t(builtins));
  for (int32_t i = 0; i < builtins; ++i) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(i);
    w.String(v ? v->name : nullptr);
  }
  const int32_t users = Code_Variable_UserCount();
  w.U32(uint32_t(users));
  for (int32_t i = 0; i < users; ++i) {
    // User variables are numbered from 100000, the same number the name lookup takes: the third
    // one is sent as 100002.
    w.U32(uint32_t(100000 + i));
    w.String(Code_Variable_GetName(100000 + i));
  }
  w.Address(Strings_Table());
  const int32_t strings = Strings_Count();
  w.U32(uint32_t(strings));
  for (int32_t i = 0; i < strings; ++i) w.String(Strings_Get(i));
}

void WriteRoomCode(DebugWriter& w) {
  w.U32(kCcod);
  const int32_t rooms = Room_Count();
  w.U32(uint32_t(rooms));
  for (int32_t r = 0; r < rooms; ++r) {
    const CGameRoom* room = Room_Get(r);
    // A slot without a room is sent empty.
    w.String(room ? room->m_name : nullptr);
    if (room && room->m_code) {
      w.U32(uint32_t(room->m_codeIndex));
      w.Address(CodeAddress(room->m_code));
    } else {
      // No address follows this marker, unlike the branch above, so a reader must test the first
      // word before it reads on.
      w.U32(0xFFFFFFFFu);
    }
    DebugCount n(w.Buffer());
    // The room test ends the loop at once for an empty slot, which then sends a count of zero.
    for (int32_t k = 0; room && k < room->m_instanceEntryCount; ++k) {
      const RoomInstanceEntry& e = room->m_instanceEntries[k];
      // Entries with a negative object number are passed over without looking up their code.
      const CCode* code = e.object >= 0 ? Code_Get(e.code) : nullptr;
      if (!code || code->m_index < 0) continue;
      w.U32(uint32_t(code->m_index));
      w.Address(CodeAddress(code));
      // The instance code's text is its source (what a debug-information
      // file would hold); compiled code has none.
      w.String(CCode::GetText(code));
      w.U32(uint32_t(e.object));
      n.Add();
    }
    n.Done();
  }
}

void WriteTimelines(DebugWriter& w) {
  w.U32(kTmln);
  const int32_t count = TimeLine_Count();
  w.U32(uint32_t(count));
  for (int32_t t = 0; t < count; ++t) {
    const CTimeLine* line = TimeLine_Get(t);
    w.String(line ? TimeLine_Name(t) : nullptr);
    const int32_t moments = line ? line->GetCount() : 0;
    w.U32(uint32_t(moments));
    for (int32_t m = 0; m < moments; ++m) {
      const intptr_t event = line->GetEvent(m);
      // The moment's value is either a script reference or an event pointer, so it must be tested
      // before the cast; casting a script reference would give a wild pointer.
      const CEvent* e = TimeLine_EventIsScript(event) ? nullptr : reinterpret_cast<const CEvent*>(event);
      const CCode* code = nullptr;
      if (e) code = e->m_code;
      else if (const CScript* s = Script_Data(TimeLine_EventScript(event))) code = s->GetCode();
      w.U32(uint32_t(line->GetTime(m)));
      // A moment without code still writes all three fields, with 0xFFFFFFFF and address 0, since
      // the moment count has already been sent.
      w.U32(code ? uint32_t(code->m_index) : 0xFFFFFFFFu);
      w.Address(CodeAddress(code));
    }
  }
}

}  // namespace

// The section order is part of the format. Debug_FinishReply must come last, as it fills in the
// length of all that was appended since Debug_BeginReply.
void Debug_SendGameStructure(DebugConnection* connection, IBuffer* reply) {
  Debug_BeginReply(reply, DEBUG_PACKET_STRUCTURE);
  DebugWriter w(reply);
  w.U32(kVer);
  w.U32(4);
  w.U32(uint32_t(Platform_GetOSType()));
  WriteCode(w);
  WriteObjects(w);
  WriteScripts(w);
  WriteNames(w);
  WriteRoomCode(w);
  WriteTimelines(w);
  dbg_csol.Output("Debug_SendGameStructure: packet size %d\n", w.Tell());
  Debug_FinishReply(connection, reply);
}
