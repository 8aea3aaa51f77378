// The debugger's request kinds: status, instances, watches, state, arrays,
// data structures, buffers, data-structure edit and images. Every count and
// offset in a request is the sender's word: reads stop at the packet's end,
// fix-ups stay inside the watch's code, and arrays are named only by the
// addresses earlier replies reported.
#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Function.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Format.h"
#include "Debug/Debug_Data.h"
#include "Debug/Debug_Internal.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_VM.h"
#include "Debug/Debug_Wire.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Object/Object_InstanceLife.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Session/Session_State.h"
#include "Variable/Variable_Names.h"

namespace {

// An array request is answered with at most ten rows and a buffer request with one block of 1024
// bytes. The registry holds 4096 arrays before it begins to replace the oldest.
constexpr int32_t kArrayRowsMax = 10, kBufferBlock = 1024, kArrayRegistryMax = 4096;

DebugRemoteShared& remote = VX_OWN(Debug_Remote);
// Arrays reported in replies, each held by a reference of its own.
struct State {
  ScriptValue arrays[kArrayRegistryMax] = {};
  // arrayNext is the slot to be written next. It equals arrayCount until the table is full; from
  // then on arrayCount stays at its limit and arrayNext wraps round.
  int32_t arrayCount = 0, arrayNext = 0;
};
State s;

// Adds the allocated heap blocks and the separately mapped blocks, then takes off the debugger's
// own buffers so that its traffic does not count as the game's memory. The result is held at 0
// should the subtraction go below it.
uint32_t MemoryFigure(IBuffer* reply) {
  const struct mallinfo2 info = mallinfo2();
  const int64_t used = int64_t(info.uordblks) + int64_t(info.hblkhd) - Debug_OwnBufferBytes(reply);
  return uint32_t(std::max<int64_t>(used, 0));
}

// Bit 0 of the flags turns the profiler on; bit 1 turns the loop's frame wait off. The echoed word
// goes back unchanged.
void CmdStatus(IBuffer* reply, DebugReader* r) {
  const uint32_t echo = r->U32();
  const int32_t flags = r->S32();
  DebugWriter w(reply);
  w.U32(Debug_Paused ? 1 : 0);
  w.U32(echo);
  // No poll counted since the last status: 0 rather than a division by zero.
  w.S32(Debug_FpsCount > 0 ? int32_t(double(Debug_FpsSum) / Debug_FpsCount) : 0);
  // Starts a new averaging period, so each status reports the mean since the previous one: a sum
  // of 290 over 5 polls was sent as 58.
  remote.fpsSum = 0;
  remote.fpsCount = 0;
  w.U32(MemoryFigure(reply));
  w.U64(0);
  Debug_WriteOutput(reply);
  // Set before the profiler block is written, so this reply already follows the new setting.
  Profiler_SetEnabled((flags & 1) != 0);
  Loop_SetFrameWait((flags & 2) == 0);
  Profiler_WriteToBuffer(reply);
}

// Each id read gives one record: the id, then 1 and the instance block, or 0 alone when the id is
// negative or finds no instance. A count larger than the packet only yields records for the ids
// that arrived.
void CmdInstances(IBuffer* reply, DebugReader* r) {
  const uint32_t n = r->U32();
  DebugWriter w(reply);
  DebugCount written(reply);
  for (uint32_t k = 0; k < n && r->Remaining() >= 4; ++k) {
    written.Add();
    const int32_t id = r->S32();
    w.U32(uint32_t(id));
    CObjInstance* inst = id >= 0 ? Instance_Find(id) : nullptr;
    if (!inst) {
      w.U32(0);
      continue;
    }
    w.U32(1);
    VM_WriteInstance(reply, inst);
  }
  written.Done();
}

// One watch record read, its fix-ups applied inside its code and its code
// checked; false (with the reason on the debug console) when it cannot run.
struct Watch {
  uint32_t id = 0;
  VMBuffer code;
  // Cleared by the first failed fix-up or check. A record may be read through to its end and still
  // not be fit to run.
  bool ok = true;
  ~Watch() = default;
};

// True when the eight bytes at offset, an instruction word and its operand word, lie within the
// code. The sum is made in 64 bits so that an offset near 2^32 cannot wrap round to a small one.
// With length 16, offset 8 passes and 9 does not.
bool InBlock(uint32_t offset, int32_t length) { return int64_t(offset) + 8 <= length; }

// The result and ok say different things. False means the record could not be read, so the start
// of the next one is unknown and the caller has to stop. True with ok cleared means that only this
// watch is unusable and reading can go on.
bool ReadWatch(DebugReader* r, Watch* watch) {
  watch->id = r->U32();
  MEM_FREE(r->String());  // the watch's text
  const uint32_t length = r->U32();
  const uint8_t* bytes = r->Skip(length);
  if (!bytes) return false;
  const int32_t L = int32_t(length);
  watch->code.data = static_cast<uint8_t*>(MEM_ALLOC(std::max<size_t>(length, 1)));
  watch->code.length = L;
  std::memcpy(watch->code.data, bytes, length);
  uint8_t* code = watch->code.data;
  // Prints only the first reason. Reading continues after a failure so that the reader stays in
  // step with the packet and reaches the next watch.
  auto fail = [&](const char* why) {
    if (watch->ok) dbg_csol.Output("Debug watch %u: %s\n", watch->id, why);
    watch->ok = false;
  };
  // A group is a name, a count and that many code offsets. Variable names that do not exist yet
  // are added, while an unknown function makes the watch fail.
  for (int pass = 0; pass < 2; ++pass) {  // variables, then functions
    const uint32_t groups = r->U32();
    for (uint32_t g = 0; g < groups && !r->Failed(); ++g) {
      char* name = r->String();
      const uint32_t count = r->U32();
      int32_t value = -1;
      if (name && pass == 0) value = Code_Variable_FindOrAdd(name);
      if (name && pass == 1 && !Code_Function_Find(name, &value)) fail("unknown function");
      MEM_FREE(name);
      for (uint32_t k = 0; k < count && !r->Failed(); ++k) {
        const uint32_t offset = r->U32();
        if (r->Failed()) break;
        if (!InBlock(offset, L)) {
          fail("fix-up outside the code");
          continue;
        }
        uint32_t word;
        std::memcpy(&word, code + offset + 4, 4);
        // The reference is the word after the instruction word. A variable's id replaces only the
        // bits under VM_REF_ID_MASK and the other bits stay as sent; a function's index replaces
        // the whole word. The copies go through memcpy because an offset need not be aligned.
        word = pass == 0 ? (word & ~VM_REF_ID_MASK) | (uint32_t(value) & VM_REF_ID_MASK) : uint32_t(value);
        std::memcpy(code + offset + 4, &word, 4);
      }
    }
  }
  const uint32_t strings = r->U32();
  for (uint32_t s = 0; s < strings && !r->Failed() && r->Remaining() >= 4; ++s) {
    char* text = r->String();
    if (!text) break;
    // Grows by one pointer for each text that really arrives, so the count claimed by the packet
    // never decides the size of an allocation.
    MEM_SETLENGTH(&watch->code.strings, sizeof(char*) * (size_t(watch->code.stringCount) + 1));
    watch->code.strings[watch->code.stringCount++] = text;
  }
  // The watch's strings follow the data file's: push.s reaches them there.
  watch->code.stringBase = VM_DataStringCount();
  const uint32_t pushes = r->U32();
  for (uint32_t p = 0; p < pushes && !r->Failed(); ++p) {
    const uint32_t offset = r->U32();
    if (r->Failed()) break;
    // The offset names the operand, and the instruction word sits in the four bytes before it,
    // hence the lower limit of 4. In 12 bytes of code, offsets 4 to 8 pass.
    if (offset < 4 || int64_t(offset) + 4 > L) {
      fail("string push outside the code");
      continue;
    }
    int32_t index;
    std::memcpy(&index, code + offset, 4);
    if (index < 0 || index >= watch->code.stringCount) {
      fail("string index outside the watch's strings");
      continue;
    }
    // The instruction is rewritten as a string push, and its operand moves from the watch's own
    // numbering to the combined one: with 500 strings in the data file, the watch's string 2
    // becomes 502.
    const uint32_t word = VM_Word(OP_PUSH, VT_S, 0, 0);
    const int32_t operand = watch->code.stringBase + index;
    std::memcpy(code + offset - 4, &word, 4);
    std::memcpy(code + offset, &operand, 4);
  }
  if (r->Failed()) return false;
  char error[256];
  // Comes last because it has to judge the code as patched. It is skipped once a fix-up has
  // failed, since the code then still holds unresolved words.
  if (watch->ok && !VM_CheckStack(&watch->code, error, sizeof error)) fail(error);
  return true;
}

// A watch that cannot run is answered with a text saying so, which gives each record read an entry
// under its own id. An unreadable record ends the loop, and the entries before it are still sent.
void CmdWatches(IBuffer* reply, DebugReader* r) {
  const uint32_t n = r->U32();
  DebugWriter w(reply);
  DebugCount written(reply);
  for (uint32_t k = 0; k < n && !r->Failed(); ++k) {
    Watch watch;
    if (!ReadWatch(r, &watch)) break;
    ScriptValue value = Value_MakeReal(0);
    if (watch.ok)
      Debug_EvaluateWatch(&watch.code, &value);
    else
      Value_SetString(&value, "Unable to evaluate");
    w.U32(watch.id);
    VM_WriteValue(&value, reply);
    ReleaseValue(&value);
    written.Add();
  }
  written.Done();
}

// The leading flag also tells the receiver which layout follows: memory figure and full break
// state when paused, the shorter run state otherwise.
void CmdState(IBuffer* reply, DebugReader* r) {
  const int32_t flags = r->S32();
  DebugWriter w(reply);
  w.U32(Debug_Paused ? 1 : 0);
  if (Debug_Paused) {
    w.U32(MemoryFigure(reply));
    w.U64(0);
    VM_WriteBreakState(reply, flags);
  } else {
    VM_WriteRunState(reply, flags);
  }
}

void CmdArrays(IBuffer* reply, DebugReader* r) {
  const uint32_t n = r->U32();
  DebugWriter w(reply);
  DebugCount written(reply);
  for (uint32_t k = 0; k < n && r->Remaining() >= 12; ++k) {
    written.Add();
    const uint64_t address = r->U64();
    int32_t first = r->S32();
    w.U64(address);
    const ScriptArray* a = Debug_FindArray(address);
    const int32_t rows = a ? std::max(a->rowCount, 0) : 0;
    int32_t m;
    // A negative first row asks for the whole array, which is sent only if it has at most ten
    // rows. With 8 rows all are sent; with 11 only the row count goes out, and the rows can then
    // be asked for in parts.
    if (first < 0) {
      first = 0;
      m = rows <= kArrayRowsMax ? rows : 0;
    } else {
      // Up to ten rows from the given one: of 25 rows, first 20 gives 5 and first 30 gives none.
      m = int32_t(std::clamp<int64_t>(int64_t(rows) - first, 0, kArrayRowsMax));
    }
    w.U32(uint32_t(rows));
    w.U32(uint32_t(first));
    w.U32(uint32_t(m));
    for (int32_t i = 0; i < m; ++i) {
      const ScriptArrayRow& row = a->rows[first + i];
      const int32_t count = std::max(row.count, 0);
      w.U32(uint32_t(count));
      for (int32_t c = 0; c < count; ++c) VM_WriteValue(&row.values[c], reply);
    }
  }
  written.Done();
}

void CmdDataStructures(IBuffer* reply, DebugReader* r) {
  const uint32_t n = r->U32();
  DebugWriter w(reply);
  DebugCount written(reply);
  for (uint32_t k = 0; k < n && r->Remaining() >= 12; ++k) {
    written.Add();
    const uint32_t kind = r->U32();
    const int32_t index = r->S32();
    const int32_t start = r->S32();
    w.U32(kind);
    w.U32(uint32_t(index));
    // The echoed start is raised to 0, but the writers receive the raw value, because a negative
    // start has a meaning of its own for them. An unknown kind gets just these three words.
    w.U32(uint32_t(std::max(start, 0)));
    switch (kind) {
      case 0: VM_WriteDSList(reply, index, start); break;
      case 1: VM_WriteDSMap(reply, index, start); break;
      case 2: VM_WriteDSStack(reply, index, start); break;
      case 3: VM_WriteDSQueue(reply, index, start); break;
      case 4: VM_WriteDSPriority(reply, index, start); break;
      case 5: VM_WriteDSGrid(reply, index, start); break;
      default: break;
    }
  }
  written.Done();
}

void CmdBuffers(IBuffer* reply, DebugReader* r) {
  const int32_t n = r->S32();
  DebugWriter w(reply);
  DebugCount written(reply);
  for (int32_t k = 0; k < n && r->Remaining() >= 8; ++k) {
    written.Add();
    const int32_t index = r->S32();
    const uint32_t block = r->U32();
    w.U32(uint32_t(index));
    IBuffer* b = Buffer_Get(index);
    // The reply itself is treated as a missing buffer, because writing its contents into it would
    // change the very data being read.
    if (!b || b == reply) {
      w.U32(0xFFFFFFFFu);
      continue;
    }
    const int64_t size = std::max(b->Size(), 0);
    int64_t offset = int64_t(block) * kBufferBlock;
    // A block past the end falls back to the last one. With 2500 bytes, block 5 would begin at
    // 5120, so offset 2048 is used and 452 bytes are sent. An empty buffer gives offset 0 and
    // length 0.
    if (offset >= size) offset = size > 0 ? ((size - 1) / kBufferBlock) * kBufferBlock : 0;
    const int64_t length = std::clamp<int64_t>(size - offset, 0, kBufferBlock);
    w.U32(uint32_t(size));
    w.U32(uint32_t(b->Kind()));
    w.U32(uint32_t(b->Alignment()));
    w.U32(uint32_t(b->Cursor()));
    w.U32(uint32_t(offset));
    w.U32(uint32_t(length));
    w.Bytes(b->Data() + offset, length);
  }
  written.Done();
}

// The whole request is read before anything is changed, and a packet that ran short changes
// nothing. key2 is read for each kind but only the grid uses it, as the row. The reply is one
// word, 1 when the element was replaced.
void CmdEditDataStructure(IBuffer* reply, DebugReader* r) {
  const uint32_t kind = r->U32();
  const int32_t index = r->S32();
  const int32_t key = r->S32();
  const int32_t key2 = r->S32();
  const uint32_t valueKind = r->U32();
  ScriptValue value = Value_MakeReal(0);
  if (valueKind == 1) {
    char* text = r->String();
    if (text) Value_SetStringOwned(&value, text);
  } else {
    value.real = r->F64();
  }
  bool ok = false;
  if (!r->Failed()) {
    switch (kind) {
      case 0: ok = VM_SetDSListValue(index, key, &value); break;
      case 1: ok = VM_SetDSMapValue(index, key, &value); break;
      case 2: ok = VM_SetDSStackValue(index, key, &value); break;
      case 3: ok = VM_SetDSQueueValue(index, key, &value); break;
      case 4: ok = VM_SetDSPriorityValue(index, key, &value); break;
      case 5: ok = VM_SetDSGridValue(index, key, key2, &value); break;
      default: break;
    }
  }
  ReleaseValue(&value);
  DebugWriter(reply).U32(ok ? 1 : 0);
}

void CmdImages(IBuffer* reply, DebugReader* r) {
  const int32_t n = r->S32();
  DebugWriter w(reply);
  DebugCount written(reply);
  for (int32_t k = 0; k < n && r->Remaining() >= 8; ++k) {
    written.Add();
    const int32_t id = r->S32();
    const uint32_t textureFlag = r->U32();
    // A flag of 0 means that the id names a surface, whose texture is looked up below. Otherwise
    // the id is the texture itself and the surface is reported as -1.
    int32_t texture = id, surface = -1;
    // The application surface's pixels are made current before they are read.
    if (Debug_OnMainThread() && Graphics_DeviceExists)
      AppSurface_Named(textureFlag == 0                                    ? id
                       : id == Surface_GetTexture(AppSurface_Flags.id) ? AppSurface_Flags.id
                                                                       : -1);
    if (textureFlag == 0) {
      const SurfaceEntry* s = Surface_Get(id);
      texture = s ? s->texture : -1;
      surface = id;
    }
    // The device is the main thread's: from the dialog-time thread no image
    // can be read safely.
    GraphicsTexture* t = Debug_OnMainThread() && Graphics_DeviceExists && texture >= 0
                             ? Texture_GetDeviceTexture(texture)
                             : nullptr;
    uint32_t* pixels = nullptr;
    if (t) {
      // Pending batched drawing has to reach the device first, or the pixels read would lack it.
      GraphicsFlush();
      pixels = Graphics_ReadTexturePixels(t, 0, 0, t->width, t->height);
    }
    if (!pixels) {
      // A lone -1 stands where the texture number would be, with no size words after it.
      w.S32(-1);
      continue;
    }
    const int64_t bytes = int64_t(t->width) * t->height * 4;
    w.S32(texture);
    w.S32(surface);
    w.U32(uint32_t(t->width));
    w.U32(uint32_t(t->height));
    w.U32(uint32_t(bytes));
    w.Bytes(pixels, bytes);
    MEM_FREE(pixels);
  }
  written.Done();
}

}  // namespace

void Debug_ReadCommand(int32_t kind, IBuffer* reply, DebugReader* reader) {
  switch (kind) {
    case 1: CmdStatus(reply, reader); break;
    case 7: CmdInstances(reply, reader); break;
    case 9: CmdWatches(reply, reader); break;
    case 10: CmdState(reply, reader); break;
    case 11: CmdArrays(reply, reader); break;
    case 12: CmdDataStructures(reply, reader); break;
    case 15: CmdBuffers(reply, reader); break;
    case 16: CmdEditDataStructure(reply, reader); break;
    case 17: CmdImages(reply, reader); break;
    // An unknown kind adds nothing to the reply. The line object is static so that it can
    // recognise repeats from one call to the next.
    default: {
      static DebugRepeatedLine line(&dbg_csol, "Debug_ReadCommand: unknown command %d\n");
      line.Report(kind);
      break;
    }
  }
}

void Debug_WriteSurfaceList(IBuffer* reply, bool wanted) {
  DebugWriter w(reply);
  if (!wanted) return w.U32(0);
  const int32_t textures = Texture_TableSize();
  w.S32(textures);
  if (textures <= 0) return;
  w.S32(AppSurface_Flags.id);
  DebugCount m(reply);
  // The walk's position is kept by the surface table, not here, so nothing inside this loop may
  // start another walk.
  for (SurfaceEntry* s = Surface_First(); s; s = Surface_Next()) {
    w.U32(uint32_t(s->id));
    m.Add();
  }
  m.Done();
}

// Works as a ring: an array already held keeps its slot, and a new one takes the next slot.
void Debug_RememberArray(ScriptArray* array) {
  if (!array) return;
  for (int32_t i = 0; i < s.arrayCount; ++i)
    if (s.arrays[i].arr == array) return;
  ScriptValue& slot = s.arrays[s.arrayNext];
  if (s.arrayNext < s.arrayCount) ReleaseValue(&slot);  // the oldest goes
  // held is put together by hand and owns no reference, so it must not be released. The counted
  // reference is the one Value_Copy makes in the slot, which is set to undefined first so that no
  // stale pointer is left there.
  ScriptValue held = Value_MakeUndefined();
  held.kind = VALUE_ARRAY;
  held.arr = array;
  slot = Value_MakeUndefined();
  Value_Copy(&slot, &held);  // a reference of the registry's own
  s.arrayNext = (s.arrayNext + 1) % kArrayRegistryMax;
  if (s.arrayCount < kArrayRegistryMax) ++s.arrayCount;
}

// The address is only compared, never followed. The registry's reference keeps each listed array
// alive, so a match cannot be a different array that reuses a freed address.
ScriptArray* Debug_FindArray(uint64_t address) {
  for (int32_t i = 0; i < s.arrayCount; ++i)
    if (reinterpret_cast<uintptr_t>(s.arrays[i].arr) == address) return s.arrays[i].arr;
  return nullptr;
}

void Debug_ForgetArrays() {
  // The references have to be given back before the table is cleared, or the arrays would never be
  // freed.
  for (int32_t i = 0; i < s.arrayCount; ++i) ReleaseValue(&s.arrays[i]);
  s = {};
}
