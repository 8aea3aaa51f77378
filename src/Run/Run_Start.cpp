/*
 * Looks up the first room in the loaded data file and runs the code its instances and the room
 * itself name. Events are found by walking the object table from child to parent, and the code
 * indices go to Run, which executes them.
 */
#include "Run/Run_Start.h"

#include "Code/Code_Record.h"
#include "Platform/Console.h"
#include "Run/Run_ChunkFormat.h"
#include "Run/Run_Data.h"
#include "Run/Run_Header.h"

using namespace datafile;

// Entry i of a resource chunk; 0 when absent or empty.
static uint32_t EntryOf(uint32_t tag, int32_t i) {
  // The body is a count followed by 4-byte offsets, so entry 2 is at body + 12.
  const DataChunk* c = DataFile_Image().Find(tag);
  if (!c || i < 0 || uint32_t(i) >= DataFile_U32(c->body)) return 0;
  return DataFile_U32(c->body + 4 + 4 * uint32_t(i));
}

// The code index of an object's event, looked up on the object and then its
// ancestors; -1 when none defines it.
static int32_t EventCode(int32_t object, int32_t type, int32_t number) {
  // The limit of 1000 ends the walk even if the parents form a loop.
  for (int depth = 0; depth < 1000 && object >= 0; depth++) {
    uint32_t e = EntryOf(TAG_OBJT, object);
    if (!e) return -1;
    uint32_t list = DataFile_U32(e + OBJT_EVENTS + 4 * uint32_t(type));
    uint32_t n = list ? DataFile_U32(list) : 0;
    // Each pair is 8 bytes, the event number and then its code index: pair 1 is at list + 12 and
    // list + 16.
    for (uint32_t k = 0; k < n; k++)
      if (DataFile_S32(list + 4 + 8 * k) == number) return DataFile_S32(list + 8 + 8 * k);
    object = DataFile_S32(e + OBJT_PARENT);
  }
  return -1;
}

// Having no code to run counts as success.
static bool Run(int32_t codeIndex) {
  CCode* code = Code_Get(codeIndex);
  if (!code) return true;
  ScriptValue res = Value_MakeUndefined();
  bool ok = Code_Execute(nullptr, nullptr, code, &res);
  ReleaseValue(&res);
  return ok;
}

bool Run_StartFirstRoom() {
  if (Run_RoomOrderCount < 1) {
    dbg_csol.Output("StartGame(): the game has no rooms\n");
    return true;
  }
  int32_t index = Run_RoomOrder[0];
  uint32_t room = EntryOf(TAG_ROOM, index);
  if (!room) {
    dbg_csol.Output("StartGame(): the first room %d does not exist\n", index);
    return false;
  }
  dbg_csol.Output("StartGame(): room %s\n", DataFile_Text(DataFile_U32(room + ROOM_NAME)));
  uint32_t list = DataFile_U32(room + ROOM_INSTANCES);
  uint32_t n = list ? DataFile_U32(list) : 0;
  // &= does not short-circuit, so after a failure the remaining code still runs and only the
  // result turns false.
  bool ok = true;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t inst = list + 4 + ROOM_INSTANCE_SIZE * i;
    ok &= Run(EventCode(DataFile_S32(inst + 8), 0, 0));
    ok &= Run(DataFile_S32(inst + 16));
  }
  ok &= Run(DataFile_S32(room + ROOM_CODE));
  return ok;
}
