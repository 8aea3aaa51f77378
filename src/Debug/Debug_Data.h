#pragma once
// The debugger's data services: one script value, the data structures, a
// variable list, the instance list, one instance, the call stack, the
// graphics state and the whole state at a break or while running, each
// appended to a reply buffer; and the edits of one data-structure element.
// Handles, positions and instances are checked: a bad one gets the short
// answer (u32 0xFFFFFFFF, or false for an edit).
#include <cstdint>

#include "Value/Value_Main.h"

class IBuffer;
struct CObjInstance;
struct VMFrame;
class CVariableList;

// State flags of the state request.
enum : int32_t {
  DEBUG_STATE_INSTANCES = 0x01,
  DEBUG_STATE_GRAPHICS = 0x02,
  DEBUG_STATE_SURFACES = 0x04,
  DEBUG_STATE_GLOBALS = 0x08,
  DEBUG_STATE_LOCALS = 0x10,
  DEBUG_STATE_SELF = 0x20,
  DEBUG_STATE_CALLSTACK = 0x40,
};
constexpr int32_t DEBUG_RANGE_MAX = 50;
constexpr int32_t DEBUG_GRID_MAX_CELLS = 400;

void VM_WriteValue(const ScriptValue* value, IBuffer* buffer);
// The range header; returns the count and makes a negative start 0.
int32_t VM_WriteRangeHeader(IBuffer* buffer, int32_t size, int32_t* start);
void VM_WriteDSList(IBuffer* buffer, int32_t index, int32_t start);
void VM_WriteDSMap(IBuffer* buffer, int32_t index, int32_t start);
void VM_WriteDSStack(IBuffer* buffer, int32_t index, int32_t start);
void VM_WriteDSQueue(IBuffer* buffer, int32_t index, int32_t start);
void VM_WriteDSPriority(IBuffer* buffer, int32_t index, int32_t start);
void VM_WriteDSGrid(IBuffer* buffer, int32_t index, int32_t start);
void VM_WriteDSCounts(IBuffer* buffer);
void VM_WriteVariables(IBuffer* buffer, const CVariableList* list, bool enabled);
void VM_WriteGlobals(IBuffer* buffer, bool enabled);
void VM_WriteLocals(IBuffer* buffer, const void* locals, bool enabled);
void VM_WriteInstanceList(IBuffer* buffer, bool enabled);
void VM_WriteGraphicsState(IBuffer* buffer, bool enabled);
void VM_WriteInstance(IBuffer* buffer, CObjInstance* instance);
void VM_WriteCallStack(IBuffer* buffer, const VMFrame* frame, bool enabled);
void VM_WriteBreakState(IBuffer* buffer, int32_t flags);
void VM_WriteRunState(IBuffer* buffer, int32_t flags);

bool VM_SetDSListValue(int32_t index, int32_t position, const ScriptValue* value);
bool VM_SetDSMapValue(int32_t index, int32_t entry, const ScriptValue* value);
bool VM_SetDSStackValue(int32_t index, int32_t position, const ScriptValue* value);
bool VM_SetDSQueueValue(int32_t index, int32_t position, const ScriptValue* value);
bool VM_SetDSPriorityValue(int32_t index, int32_t position, const ScriptValue* value);
bool VM_SetDSGridValue(int32_t index, int32_t column, int32_t row, const ScriptValue* value);
