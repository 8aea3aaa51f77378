// The debugger's data services: values, data structures, variables,
// instances, the call stack and the state blocks, and the element edits.
#include "Debug/Debug_Data.h"

#include <cmath>

#include "Buffer/Buffer_Class.h"
#include "Code/VM_Exec.h"
#include "Debug/Debug_Internal.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_Wire.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Physics/Physics_Main.h"
#include "Physics/Physics_Variables.h"
#include "Platform/Console.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"

namespace {

// Sent where an id, size or count would stand when there is nothing to report, such as a missing
// structure or a frame without an instance.
constexpr uint32_t kNone = 0xFFFFFFFFu;

void WriteVariable(IBuffer* b, DebugCount* count, int32_t id, const ScriptValue* v) {
  DebugWriter(b).U32(uint32_t(id));
  VM_WriteValue(v, b);
  count->Add();
}

// The user variables bound to slots (compiled code keeps them there), then
// the list's own.
template <class SlotOf, class SlotValue>
void WriteSlotsAndList(IBuffer* b, const CVariableList* list, SlotOf slotOf, SlotValue slotValue) {
  DebugCount count(b);
  const int32_t users = Code_Variable_UserCount();
  for (int32_t k = 0; k < users; ++k) {
    // User variable ids run on from 100000, so k = 7 is id 100007. Variables without a slot, or
    // whose slot has no storage, are passed over without being counted.
    const int32_t id = 100000 + k;
    const int32_t slot = slotOf(id);
    if (slot >= 0)
      if (const ScriptValue* v = slotValue(slot)) WriteVariable(b, &count, id, v);
  }
  if (list) list->ForEach([&](int32_t id, const ScriptValue* v) { WriteVariable(b, &count, id, v); });
  count.Done();
}

// One lookup for all structure kinds: table is the accessor that returns the slots and stores
// their number in n. An index out of range, a null table and an empty slot all give null, so
// callers need a single test.
template <class T>
T* Find(T** (*table)(int32_t*), int32_t index) {
  int32_t n = 0;
  T** slots = table(&n);
  return index >= 0 && index < n && slots ? slots[index] : nullptr;
}

// Replaces an element with a copy of the value.
bool Store(ScriptValue* element, const ScriptValue* value) {
  // The copy is made before the old content is released, because value may refer to that same
  // content.
  ScriptValue copy = Value_MakeReal(0);
  Value_Copy(&copy, value);
  ReleaseValue(element);
  element->v64 = copy.v64;
  element->kind = copy.kind;
  // The payload now belongs to the element, so copy is not released here.
  Value_Moved(element, &copy);
  return true;
}

}  // namespace

// Writes the kind word and then a payload whose form depends on the kind. Kinds without a case
// send the kind word alone.
void VM_WriteValue(const ScriptValue* v, IBuffer* b) {
  DebugWriter w(b);
  w.U32(v->kind);
  switch (v->Kind()) {
    case VALUE_REAL: w.F64(v->real); break;
    case VALUE_STRING: w.String(v->str); break;
    case VALUE_ARRAY:
      // Registered before its address goes out, so that a later request for rows can find the
      // array by that address.
      Debug_RememberArray(v->arr);
      w.Address(v->arr);
      break;
    case VALUE_INT64: w.U64(uint64_t(v->v64)); break;
    case VALUE_INT32: w.S32(v->v32); break;
    case VALUE_PTR: w.Address(v->ptr); break;
    default: break;
  }
}

// A negative start asks for everything and is set to 0, so callers must index with start only
// after this call. The size is sent even when no elements follow.
int32_t VM_WriteRangeHeader(IBuffer* b, int32_t size, int32_t* start) {
  int32_t count;
  if (*start < 0) {
    *start = 0;
    // A structure too large to send whole reports its size with count 0, which lets the receiver
    // ask for it in ranges.
    count = size <= DEBUG_RANGE_MAX ? size : 0;
  } else {
    count = int32_t(std::min<int64_t>(int64_t(size) - *start, DEBUG_RANGE_MAX));
  }
  DebugWriter w(b);
  w.U32(uint32_t(size));
  w.U32(uint32_t(count));
  return count;
}

void VM_WriteDSList(IBuffer* b, int32_t index, int32_t start) {
  CDS_List* l = Find(DS_GetLists, index);
  // The single word takes the place of the size, and no count follows it.
  if (!l) return DebugWriter(b).U32(kNone);
  const int32_t count = VM_WriteRangeHeader(b, l->Size(), &start);
  for (int32_t i = 0; i < count; ++i) VM_WriteValue(l->Get(start + i), b);
}

void VM_WriteDSStack(IBuffer* b, int32_t index, int32_t start) {
  CDS_Stack* s = Find(DS_GetStacks, index);
  if (!s) return DebugWriter(b).U32(kNone);
  const int32_t size = s->Size();
  const int32_t count = VM_WriteRangeHeader(b, size, &start);
  // Position 0 is the top of the stack, which is the end of the storage. With 5 elements, position
  // 1 is storage[3].
  for (int32_t i = 0; i < count; ++i) VM_WriteValue(&s->storage[size - 1 - start - i], b);
}

void VM_WriteDSQueue(IBuffer* b, int32_t index, int32_t start) {
  CDS_Queue* q = Find(DS_GetQueues, index);
  if (!q) return DebugWriter(b).U32(kNone);
  const int32_t count = VM_WriteRangeHeader(b, q->Size(), &start);
  // Positions count from head, since the storage before it no longer belongs to the queue.
  for (int32_t i = 0; i < count; ++i) VM_WriteValue(&q->storage[q->head + start + i], b);
}

void VM_WriteDSPriority(IBuffer* b, int32_t index, int32_t start) {
  CDS_Priority* p = Find(DS_GetPriorities, index);
  if (!p) return DebugWriter(b).U32(kNone);
  const int32_t count = VM_WriteRangeHeader(b, p->Size(), &start);
  for (int32_t i = 0; i < count; ++i) {
    VM_WriteValue(&p->values[start + i], b);
    DebugWriter(b).F64(p->priorities[start + i].real);  // the payload as a double
  }
}

void VM_WriteDSMap(IBuffer* b, int32_t index, int32_t start) {
  CDS_Map* m = Find(DS_GetMaps, index);
  if (!m) return DebugWriter(b).U32(kNone);
  const int32_t size = m->Size();
  const int32_t count = VM_WriteRangeHeader(b, size, &start);
  if (count < 1) return;
  DsMapNode* node = m->FirstNode();
  // A map has no index, so a position means the nth node in iteration order. VM_SetDSMapValue
  // counts the same way, which is why a position sent here can be used for an edit as long as the
  // map has not changed.
  for (int32_t i = 0; i < start && node; ++i) node = m->NextNode(node);
  for (int32_t i = 0; i < count; ++i) {
    if (!node) {
      dbg_csol.Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, count);
      continue;
    }
    VM_WriteValue(&node->entry.key, b);
    VM_WriteValue(&node->entry.value, b);
    node = m->NextNode(node);
  }
}

void VM_WriteDSGrid(IBuffer* b, int32_t index, int32_t start) {
  CDS_Grid* g = Find(DS_GetGrids, index);
  DebugWriter w(b);
  if (!g) return w.U32(kNone);
  w.U32(uint32_t(g->width));
  w.U32(uint32_t(g->height));
  int32_t columns;
  if (start < 0) {
    start = 0;
    // The whole grid is sent only up to DEBUG_GRID_MAX_CELLS cells; a larger one gives its
    // dimensions and 0 columns. The product is made in 64 bits so that large dimensions cannot
    // wrap.
    columns = int64_t(g->width) * g->height <= DEBUG_GRID_MAX_CELLS ? g->width : 0;
  } else {
    // A column past the grid has no cells to send.
    columns = start < g->width ? 1 : 0;
  }
  w.U32(uint32_t(columns));
  // Cells go out column by column: start 2 in a grid of height 3 sends (2,0), (2,1) and (2,2).
  for (int32_t c = start; c < start + columns; ++c)
    for (int32_t r = 0; r < g->height; ++r) VM_WriteValue(g->Cell(c, r), b);
}

void VM_WriteDSCounts(IBuffer* b) {
  DebugWriter w(b);
  int32_t n = 0;
  // These are the table lengths that Find tests an index against, so empty slots are included. The
  // order differs from the kind numbers of a data-structure request, where maps are 1 and stacks
  // 2.
  DS_GetLists(&n), w.U32(uint32_t(n));
  DS_GetStacks(&n), w.U32(uint32_t(n));
  DS_GetMaps(&n), w.U32(uint32_t(n));
  DS_GetQueues(&n), w.U32(uint32_t(n));
  DS_GetPriorities(&n), w.U32(uint32_t(n));
  DS_GetGrids(&n), w.U32(uint32_t(n));
}

void VM_WriteVariables(IBuffer* b, const CVariableList* list, bool enabled) {
  // A single 0 reads as an empty list, so the receiver needs no separate sign that the block was
  // left out.
  if (!enabled) return DebugWriter(b).U32(0);
  DebugCount count(b);
  if (list) list->ForEach([&](int32_t id, const ScriptValue* v) { WriteVariable(b, &count, id, v); });
  count.Done();
}

void VM_WriteGlobals(IBuffer* b, bool enabled) {
  if (!enabled) return DebugWriter(b).U32(0);
  // A slot number at or beyond Global_SlotCount has no storage to read and is skipped.
  WriteSlotsAndList(
      b, Variable_Global_List(), [](int32_t id) { return Variable_Global_SlotOf(id); },
      [](int32_t slot) -> const ScriptValue* { return slot < Global_SlotCount ? &Global_Slots[slot] : nullptr; });
}

void VM_WriteLocals(IBuffer* b, const void* locals, bool enabled) {
  if (!enabled) return DebugWriter(b).U32(0);
  // VM_ForEachLocal takes a plain function with a context pointer, so the buffer and the counter
  // travel in this struct instead of a capture.
  struct Context {
    IBuffer* b;
    DebugCount* count;
  };
  DebugCount count(b);
  Context c{b, &count};
  VM_ForEachLocal(
      locals,
      [](void* p, int32_t id, const ScriptValue* v) {
        auto* ctx = static_cast<Context*>(p);
        WriteVariable(ctx->b, ctx->count, id, v);
      },
      &c);
  count.Done();
}

void VM_WriteInstanceList(IBuffer* b, bool enabled) {
  if (!enabled) return DebugWriter(b).U32(0);
  DebugCount count(b);
  DebugWriter w(b);
  // Without a current room the list is sent with a count of 0.
  if (Run_Room)
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) {
      w.U32(uint32_t(i->id));
      w.U32(uint32_t(i->objectIndex));
      count.Add();
    }
  count.Done();
}

void VM_WriteGraphicsState(IBuffer* b, bool enabled) {
  DebugWriter w(b);
  if (!enabled) return w.U32(0);
  // The number of words that follow: 128 bytes of states make 32, and colour, alpha and the 3D
  // flag make 35. It must change along with them.
  w.U32(35);
  uint8_t states[128];
  Graphics_States.Serialise(states);
  w.Bytes(states, sizeof states);
  // The draw colour has red in its low byte and is sent with red and blue exchanged: 0x80123456
  // goes out as 0x80563412, followed by the alpha 0x80 as a word of its own.
  const uint32_t colour = Draw_GetColour();
  const uint32_t alpha = colour >> 24;
  // Device order: alpha, red, green, blue.
  w.U32(alpha << 24 | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu));
  w.U32(alpha);
  w.U32(Graphics_3DMode ? 1u : 0u);
}

namespace {

// The 18 physics words of the instance block: 72 zero bytes without a body.
// Flags, type, angles, inertia and mass come from the body; the lengths are
// what the phy_ variables read (0 without the room's world).
void WritePhysicsWords(DebugWriter& w, CObjInstance* inst) {
  double active = 0;
  // Asking for the active flag doubles as the test for a body.
  if (!PhysicsObject_Get(inst, PHY_ACTIVE, &active)) {
    static const uint8_t kNoBody[72] = {};
    return w.Bytes(kNoBody, sizeof kNoBody);
  }
  auto body = [inst](PhysicsQuantity q) {
    double v = 0;
    PhysicsObject_Get(inst, q, &v);
    return v;
  };
  auto flag = [&](PhysicsQuantity q) { w.U32(body(q) != 0 ? 1u : 0u); };
  auto seen = [&](PhysicsQuantity q) {
    double v = 0;
    w.F32(Physics_VariableValue(inst, q, &v) ? float(v) : 0.0f);
  };
  // Eighteen four-byte values in a fixed order. The block carries no length, so this branch and
  // the zero block above must both stay at 72 bytes.
  flag(PHY_ACTIVE);
  flag(PHY_FIXED_ROTATION);
  w.F32(float(body(PHY_ANGULAR_VELOCITY)));
  for (PhysicsQuantity q : {PHY_LINEAR_VELOCITY_X, PHY_LINEAR_VELOCITY_Y, PHY_SPEED_X, PHY_SPEED_Y, PHY_POSITION_X,
                            PHY_POSITION_Y})
    seen(q);
  w.F32(float(body(PHY_ROTATION)));
  flag(PHY_BULLET);
  seen(PHY_COM_X);
  seen(PHY_COM_Y);
  flag(PHY_DYNAMIC);
  flag(PHY_KINEMATIC);
  // About the body's origin: the inertia about the centre of mass plus
  // m * |centre|^2, as the library reports it.
  w.F32(float(body(PHY_INERTIA)));
  w.F32(float(body(PHY_MASS)));
  flag(PHY_SLEEPING);
}

}  // namespace

// The receiver tells these fields apart by position alone, so adding, dropping or widening one
// shifts everything after it. Missing data is therefore sent as zeros instead of being left out;
// only the variables at the end have a count.
void VM_WriteInstance(IBuffer* b, CObjInstance* inst) {
  DebugWriter w(b);
  w.U32(uint32_t(inst->id));
  w.U32(uint32_t(inst->objectIndex));
  for (float f : {inst->x, inst->y, inst->direction, inst->friction, inst->gravity, inst->gravityDirection,
                  inst->hspeed, inst->vspeed, inst->speed, inst->xprevious, inst->yprevious})
    w.F32(f);
  w.U32(uint32_t(inst->spriteIndex));
  w.F32(inst->imageAlpha);
  w.F32(inst->imageAngle);
  w.U32(inst->imageBlend);
  w.F32(inst->imageIndex);
  w.U32(uint32_t(inst->GetImageNumber()));
  w.F32(inst->imageSpeed);
  w.F32(inst->imageXscale);
  w.F32(inst->imageYscale);
  for (int32_t a = 0; a < 12; ++a) w.U32(uint32_t(inst->GetAlarm(a)));
  w.U32(uint32_t(inst->pathIndex));
  w.F32(inst->pathPosition);
  w.F32(inst->pathPositionPrevious);
  w.U32(uint32_t(inst->pathEndAction));
  w.F32(inst->pathScale);
  w.F32(inst->pathSpeed);
  w.F32(inst->pathOrientation);
  w.F32(inst->xstart);
  w.F32(inst->ystart);
  w.U32(inst->persistent ? 1 : 0);
  w.F32(inst->depth);
  w.U32(inst->visible ? 1 : 0);
  w.S32(inst->maskIndex);
  w.U32(inst->solid ? 1 : 0);
  // The box is kept until something marks it dirty, so it has to be brought up to date before its
  // edges are sent.
  if (inst->bboxDirty) Compute_BoundingBox(inst);
  w.S32(inst->bboxTop);
  w.S32(inst->bboxBottom);
  w.S32(inst->bboxLeft);
  w.S32(inst->bboxRight);
  if (const CSprite* s = Sprite_Data(inst->spriteIndex)) {
    // Size and origin are sent as scaled: a sprite 32 wide at an x scale of 1.5 gives 48. Without
    // a sprite, four zeros keep the layout.
    w.F32(float(s->m_width) * inst->imageXscale);
    w.F32(float(s->m_height) * inst->imageYscale);
    w.F32(float(s->m_originX) * inst->imageXscale);
    w.F32(float(s->m_originY) * inst->imageYscale);
  } else {
    for (int k = 0; k < 4; ++k) w.F32(0);
  }
  WritePhysicsWords(w, inst);
  w.U32(uint32_t(inst->timelineIndex));
  w.U32(inst->timelineRunning ? 1 : 0);
  w.F32(inst->timelineSpeed);
  w.F32(inst->timelinePosition);
  w.U32(inst->timelineLoop ? 1 : 0);
  InstanceHead* head = Instance_Head(inst);
  // An instance may have no slot storage yet; its slotted variables are then skipped and only its
  // list is sent.
  WriteSlotsAndList(
      b, head->variables, [](int32_t id) { return Variable_Instance_SlotOf(id); },
      [head](int32_t slot) -> const ScriptValue* {
        return head->slots && slot < Variable_Instance_SlotCount ? &head->slots[slot] : nullptr;
      });
}

void VM_WriteCallStack(IBuffer* b, const VMFrame* f, bool enabled) {
  DebugWriter w(b);
  if (!enabled || !f) return w.U32(kNone);
  // The running script's own arguments come before the callers. A negative count is taken as none,
  // and no more than 16 are sent.
  const int32_t n = Script_ArgumentCount < 0 ? 0 : std::min(Script_ArgumentCount, 16);
  w.U32(uint32_t(n));
  for (int32_t i = 0; i < n; ++i) VM_WriteValue(&Script_Arguments[i], b);
  DebugCount count(b);
  VMCaller c;
  // Asks for caller 0, 1, 2 and so on until VM_GetCaller reports that there is none.
  for (int32_t k = 0; VM_GetCaller(f, k, &c); ++k) {
    w.Address(c.code ? c.code->data : nullptr);
    w.U32(uint32_t(c.pc));
    w.U32(c.self ? uint32_t(c.self->id) : kNone);
    w.U32(c.other ? uint32_t(c.other->id) : kNone);
    const int32_t argc = std::max(0, std::min(c.argCount, 16));
    w.U32(uint32_t(argc));
    const ScriptValue zero = Value_MakeReal(0);
    // The argument count can exceed the slots that can be read, and real zeros fill the difference
    // so that the announced number holds: argCount 3 with argSlots 1 sends one value and two
    // zeros.
    for (int32_t i = 0; i < argc; ++i) VM_WriteValue(i < c.argSlots ? &c.args[i] : &zero, b);
    VM_WriteLocals(b, c.locals, true);
    count.Add();
  }
  count.Done();
}

// Each optional block still writes at least one word when its flag is off, so the receiver can
// step through the reply in order. The output, the structure counts and the last error are sent
// whatever the flags say.
void VM_WriteBreakState(IBuffer* b, int32_t flags) {
  DebugWriter w(b);
  if (const VMFrame* f = VM_CurrentFrame) {
    w.Address(f->code);
    w.U32(uint32_t(f->pc));
    // A frame without an instance sends the id 0xFFFFFFFF.
    w.U32(f->self ? uint32_t(f->self->id) : kNone);
    w.U32(f->other ? uint32_t(f->other->id) : kNone);
    VM_WriteLocals(b, f->locals, (flags & DEBUG_STATE_LOCALS) != 0);
    // A leading 1 announces the instance block. A frame without an instance gives 0 even when the
    // block was asked for.
    if ((flags & DEBUG_STATE_SELF) && f->self) {
      w.U32(1);
      VM_WriteInstance(b, f->self);
    } else {
      w.U32(0);
    }
    VM_WriteCallStack(b, f, (flags & DEBUG_STATE_CALLSTACK) != 0);
  } else {
    // With no current frame, 64 one bits stand in place of the code address, and the position,
    // ids, locals, instance and call stack are all absent.
    w.U64(~uint64_t(0));
  }
  VM_WriteGlobals(b, (flags & DEBUG_STATE_GLOBALS) != 0);
  Debug_WriteOutput(b);
  VM_WriteDSCounts(b);
  VM_WriteInstanceList(b, (flags & DEBUG_STATE_INSTANCES) != 0);
  VM_WriteGraphicsState(b, (flags & DEBUG_STATE_GRAPHICS) != 0);
  Debug_WriteSurfaceList(b, (flags & DEBUG_STATE_SURFACES) != 0);
  Debug_WriteLastError(b);
}

// Uses the same flag bits as the break state but sends nothing that depends on a halted frame.
void VM_WriteRunState(IBuffer* b, int32_t flags) {
  VM_WriteGlobals(b, (flags & DEBUG_STATE_GLOBALS) != 0);
  VM_WriteDSCounts(b);
  VM_WriteInstanceList(b, (flags & DEBUG_STATE_INSTANCES) != 0);
}

// The position must name an existing element: an edit replaces a value and never lengthens the
// structure. The stack, queue and priority edits keep the same rule.
bool VM_SetDSListValue(int32_t index, int32_t position, const ScriptValue* value) {
  CDS_List* l = Find(DS_GetLists, index);
  return l && position >= 0 && position < l->Size() && Store(l->Get(position), value);
}

bool VM_SetDSStackValue(int32_t index, int32_t position, const ScriptValue* value) {
  CDS_Stack* s = Find(DS_GetStacks, index);
  // Counts from the top as VM_WriteDSStack does, so a position shown by the debugger edits the
  // element it showed.
  return s && position >= 0 && position < s->Size() && Store(&s->storage[s->Size() - 1 - position], value);
}

bool VM_SetDSQueueValue(int32_t index, int32_t position, const ScriptValue* value) {
  CDS_Queue* q = Find(DS_GetQueues, index);
  return q && position >= 0 && position < q->Size() && Store(&q->storage[q->head + position], value);
}

bool VM_SetDSPriorityValue(int32_t index, int32_t position, const ScriptValue* value) {
  CDS_Priority* p = Find(DS_GetPriorities, index);
  // Only the value is replaced; the entry keeps its priority and so its place in the order.
  return p && position >= 0 && position < p->Size() && Store(&p->values[position], value);
}

bool VM_SetDSMapValue(int32_t index, int32_t entry, const ScriptValue* value) {
  CDS_Map* m = Find(DS_GetMaps, index);
  if (!m || entry < 0 || entry >= m->Size()) return false;
  DsMapNode* node = m->FirstNode();
  for (int32_t i = 0; i < entry && node; ++i) node = m->NextNode(node);
  // The key is left alone, so the node stays where the map expects to find it.
  return node && Store(&node->entry.value, value);
}

bool VM_SetDSGridValue(int32_t index, int32_t column, int32_t row, const ScriptValue* value) {
  CDS_Grid* g = Find(DS_GetGrids, index);
  // Inside has to accept both coordinates before the cell is written.
  if (!g || !g->Inside(column, row)) return false;
  g->SetCell(column, row, value);
  return true;
}
