// Script calls inside the machine's frame and the calls that leave it
// (built-ins, extensions, scripts without bytecode), the cache of call
// targets, and the callers as the debugger and error reports see them.
#include "Code/VM_Call.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "Code/Code_Function.h"
#include "Code/Code_Phase_Services.h"
#include "Platform/Console.h"

AreaState<CodeCallTargets, "Code"> Code_CallTargets;
AreaState<VMSlotFrames, "Code"> Code_SlotFramesKept;

VMSlotFrames::~VMSlotFrames() {
  for (uint32_t c = 0; c < chunkCount; ++c) std::free(chunks[c]);
  std::free(chunks);
}

ScriptValue* VM_SlotFramesGrow() {
  VMSlotFrames& s = VX_OWN(Code_SlotFramesKept);
  // All zero bits: every slot real 0.
  auto* chunk = static_cast<ScriptValue*>(
      std::calloc(VMSlotFrames::kPerChunk * SCRIPT_ARGUMENT_SLOTS, sizeof(ScriptValue)));
  auto* chunks = static_cast<ScriptValue**>(std::realloc(s.chunks, sizeof(ScriptValue*) * (s.chunkCount + 1)));
  if (!chunk || !chunks) {
    std::free(chunk);
    if (chunks) s.chunks = chunks;
    return nullptr;
  }
  s.chunks = chunks;
  s.chunks[s.chunkCount++] = chunk;
  return VM_TakeSlotFrame();
}

namespace {

void ReleaseArguments(uint8_t* top, int32_t n) {
  for (int32_t k = 0; k < n; ++k) FreeValue(VM_ValueAt(top + 16 * k));
}

// A call of a built-in or extension, or of a script that runs outside the
// frame: the n arguments are replaced by the result.
uint8_t* CallOutside(VMFrame* f, uint8_t* top, int32_t n, int32_t index, bool script) {
  const CodeServices* s = Code_Services();
  ScriptValue result = Value_MakeReal(0);
  ScriptValue* args = VM_ValueAt(top);
  bool ok = true;
  if (index >= 500000) {
    ScriptValue padded[16];
    for (int32_t k = 0; k < 16; ++k) padded[k] = k < n ? args[k] : Value_MakeReal(0);
    ok = s->callExtension(index - 500000, f->self, f->other, n, padded, &result);
  } else if (script) {
    if (VM_Trace) dbg_csol.Output("script call = %d\n", index);
    ok = s->callScript(index, f->self, f->other, n, &result, args);
  } else if (VM_Sampling()) {
    VM_Profiler.begin(0, index);
    s->callBuiltin(index, &result, f->self, f->other, n, args);
    if (VM_Sampling()) VM_Profiler.end();
  } else {
    s->callBuiltin(index, &result, f->self, f->other, n, args);
  }
  VX_OWN(Code_Machine).currentFrame = f;
  ReleaseArguments(top, n);
  top += 16 * n - 16;
  VM_PutValue(top, &result);
  if (!ok && script) {
    // The callee reported its own error (the tree interpreter's way); the
    // machine stops as on any error.
    f->failed = true;
    return nullptr;
  }
  return top;
}

// The target of a call of script with its code as the lookup gave it, kept
// for the call step when asked (the call step runs only code with steps).
const VMCallTarget* MakeCallTarget(int32_t script, const VMCode& code, bool keep, VMCallTarget* temporary) {
  const VMStep* steps = VM_DecodedSteps(code.code);
  CodeCallTargets& cache = VX_OWN(Code_CallTargets);
  VMCallTarget* t = keep && steps ? &cache.targets[static_cast<uint32_t>(script) & (VM_CALL_TARGETS - 1)] : temporary;
  *t = VMCallTarget{cache.generation, script,         code.code->length, code.code->data,
                    code.code,         steps,          code.debugInfo,    code.source,
                    code.name};
  return t;
}

}  // namespace

uint8_t* VM_DoCall(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* f) {
  if (VM_T1(word) != VT_I) return VM_Error(f, "DoCall :: Execution Engine type error");
  int32_t n = static_cast<int32_t>(word & 0xFFFFu);
  int32_t index = VM_Load<int32_t>(operand);
  if (n > SCRIPT_ARGUMENT_SLOTS) return VM_Error(f, "DoCall :: too many arguments (%d, at most 16)", n);
  if (index < 100000) {
    if (VM_Trace) {
      const BuiltinFunction* entry = Code_Function_Get(index);
      dbg_csol.Output("func call = %s\n", entry ? entry->name : "<unknown>");
    }
    return CallOutside(f, top, n, index, false);
  }
  if (index >= 500000) return CallOutside(f, top, n, index, false);
  int32_t script = index - 100000;
  const bool direct = index != VM_SCRIPT_EXECUTE;
  if (!direct) {
    const uint32_t kind = n < 1 ? VALUE_UNDEFINED : VM_ValueAt(top)->Kind();
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64) {
      // As the tree interpreter and the built-in: reported, and on.
      Code_ReportScriptExecuteRefused();
      ReleaseArguments(top, n);
      top += 16 * n - 16;
      *VM_ValueAt(top) = Value_MakeUndefined();
      return top;
    }
    ScriptValue* first = VM_ValueAt(top);
    script = first->Kind() == VALUE_REAL ? static_cast<int32_t>(std::nearbyint(first->real))
             : first->Kind() == VALUE_INT32 ? first->v32
                                            : static_cast<int32_t>(first->v64);
    top += 16;
    --n;
  }
  const CodeServices* s = Code_Services();
  VMCode callee{};
  const int32_t found = s->scriptBytecode ? s->scriptBytecode(script, &callee) : 0;
  if (found < 0) return VM_Error(f, "call to non-existent script\n");
  if (found == 0) return CallOutside(f, top, n, script, true);
  if (!callee.code) {
    // A script without code gives real 0.
    ReleaseArguments(top, n);
    top += 16 * n - 16;
    *VM_ValueAt(top) = Value_MakeReal(0);
    return top;
  }
  if (VM_Trace) dbg_csol.Output("script call = %s\n", callee.name ? callee.name : "");
  if (VM_Sampling()) VM_Profiler.begin(1, callee.codeIndex);  // closed by the return
  // The call step of a direct call finds the target here the next time.
  VMCallTarget temporary;
  return VM_EnterCall(f, top, n, f->pc, MakeCallTarget(script, callee, direct, &temporary));
}

int32_t VM_CallerCount(const VMFrame* f) {
  int32_t n = 0;
  VMCaller c;
  while (VM_GetCaller(f, n, &c)) ++n;
  return n;
}

bool VM_GetCaller(const VMFrame* f, int32_t index, VMCaller* out) {
  if (!f || index < 0 || index >= f->callDepth) return false;
  const uint8_t* frameBase = f->frameBase;
  const VMCallRecord* record = nullptr;
  for (int32_t k = 0; k <= index; ++k) {
    record = reinterpret_cast<const VMCallRecord*>(frameBase);
    if (!record->codeBuffer) return false;
    frameBase = record->frameBase;
  }
  *out = VMCaller{record->codeBuffer, record->pc, record->self, record->other, record->argCount,
                  record->callerArgs, record->slotHigh, record->locals};
  return true;
}

void VM_DescribeStack(char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  const VMFrame* f = VM_CurrentFrame;
  if (!f) return;
  size_t used = 0;
  auto add = [&](const char* name, const VMBuffer* debugInfo, const char* source, int32_t offset, bool first) {
    const VMDebugEntry* entry = VM_DebugInfo_Find(debugInfo, offset);
    const int32_t line = VM_GetLineNumber(entry, source, nullptr);
    int n = line >= 0 ? std::snprintf(out + used, size - used, "%s%s (line %d)\n", first ? "stack frame is\n" : "called from - ",
                                      name ? name : "<code>", line)
                      : std::snprintf(out + used, size - used, "%s%s\n", first ? "stack frame is\n" : "called from - ",
                                      name ? name : "<code>");
    if (n > 0) used = used + static_cast<size_t>(n) < size ? used + static_cast<size_t>(n) : size - 1;
  };
  add(f->name, f->debugInfo, f->source, f->instrOffset, true);
  const uint8_t* frameBase = f->frameBase;
  for (int32_t depth = f->callDepth; depth > 0; --depth) {
    const VMCallRecord* record = reinterpret_cast<const VMCallRecord*>(frameBase);
    add(record->name, record->debugInfo, record->source, record->pc - 4, false);
    frameBase = record->frameBase;
  }
}
