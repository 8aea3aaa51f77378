/*
 * Runs built-ins, scripts and extension functions on private copies of the caller's arguments. A
 * call that goes ahead builds an ArgumentCopies, releases the result, then runs the callee; the
 * copies are freed when the function returns. Built-ins come from the function table, while
 * scripts and extensions go through the two pointers in kept, which must be installed before such
 * calls can run anything.
 */
#include "Code/Code_Call.h"

#include "Base/Base_String.h"
#include "Value/Value_Error.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Arguments.h"

namespace {

constexpr int INLINE_ARGS = 16;

// The callers the areas above install at start-up (wiring, kept).
struct Kept {
  ScriptRunner scriptRunner = nullptr;
  ExtensionCaller extensionCaller = nullptr;
};
Kept kept;

// The copy rule into a value that holds nothing yet.
inline void CopyFresh(ScriptValue* dst, const ScriptValue* src) {
  // The kind word is copied whole, but the switch tests Kind(), so extra bits in the word do not
  // affect which copy rule applies.
  dst->kind = src->kind;
  dst->flags = 0;
  switch (src->Kind()) {
    case VALUE_STRING:
      dst->str = String_Duplicate(src->str);
      break;
    case VALUE_ARRAY:
      dst->arr = src->arr;
      if (dst->arr) ++dst->arr->refcount;
      break;
    case VALUE_REAL:
    case VALUE_INT64:
    case VALUE_INT32:
    case VALUE_PTR:
      // The payload members share storage, so copying all 64 bits carries a real, a pointer or a
      // 32-bit integer alike.
      dst->v64 = src->v64;
      break;
    default:
      dst->v64 = 0;
      break;
  }
}

// The callee's private copies of the arguments: on the stack for the usual
// counts, in a managed block beyond that.
class ArgumentCopies {
 public:
  // A negative argc counts as 0, and args is then never read, so it may be null.
  ArgumentCopies(int argc, ScriptValue** args) : m_count(argc > 0 ? argc : 0) {
    m_values = m_count <= INLINE_ARGS ? m_inline
                                      : static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * m_count));
    // CopyFresh releases nothing, so each slot must be filled just once; the destructor frees only
    // these first m_count slots.
    for (int i = 0; i < m_count; ++i) CopyFresh(&m_values[i], args[i]);
  }
  ~ArgumentCopies() {
    for (int i = 0; i < m_count; ++i) FreeValue(&m_values[i]);
    if (m_values != m_inline) MemoryManager_Free(m_values);
    if (m_pointers != m_inlinePointers) MemoryManager_Free(m_pointers);
  }
  ArgumentCopies(const ArgumentCopies&) = delete;
  ArgumentCopies& operator=(const ArgumentCopies&) = delete;

  int Count() const { return m_count; }
  ScriptValue* Values() { return m_values; }
  ScriptValue** Pointers() {
    // Call this once per object: above 16 arguments it allocates a block, and the destructor frees
    // only the latest one.
    m_pointers = m_count <= INLINE_ARGS ? m_inlinePointers
                                        : static_cast<ScriptValue**>(MEM_ALLOC(sizeof(ScriptValue*) * m_count));
    for (int i = 0; i < m_count; ++i) m_pointers[i] = &m_values[i];
    return m_pointers;
  }

 private:
  int m_count;
  ScriptValue* m_values;
  // Starting at the inline array lets the destructor skip the free when Pointers() was never
  // called, as for built-ins.
  ScriptValue** m_pointers = m_inlinePointers;
  ScriptValue m_inline[INLINE_ARGS];
  ScriptValue* m_inlinePointers[INLINE_ARGS];
};

}  // namespace

void VM_SetScriptRunner(ScriptRunner runner) { kept.scriptRunner = runner; }
void VM_SetExtensionCaller(ExtensionCaller caller) { kept.extensionCaller = caller; }

// The arguments are copied before the result is released: a caller may pass
// its result value as one of the arguments.

ScriptValue* VM_CallBuiltin(CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc, int index,
                            ScriptValue** args) {
  const BuiltinFunction* entry = Code_Function_Get(index);
  if (!entry || !entry->routine) {
    ReleaseValue(result);
    Runtime_Error("call to unknown built-in function %d", index);
    return result;
  }
  if ((argc < entry->argcMin || argc > entry->argcMax) && entry->count != BUILTIN_COUNT_ROUTINE) [[unlikely]] {
    // No argument is read: the result may be released first.
    ReleaseValue(result);
    Code_Function_ReportWrongCount(entry, result);
    return result;
  }
  ArgumentCopies copies(argc, args);
  ReleaseValue(result);
  // A routine may call another built-in before it returns, so the outer entry is put back
  // afterwards.
  const BuiltinFunction* saved = Code_CurrentBuiltin;
  VX_OWN(Code_Builtins).current = entry;
  entry->routine(result, self, other, copies.Count(), copies.Values());
  VX_OWN(Code_Builtins).current = saved;
  return result;
}

ScriptValue* VM_CallScript(int script, CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                           ScriptValue** args) {
  ArgumentCopies copies(argc, args);
  ReleaseValue(result);
  bool ran;
  {
    // The inner block ends the count scope before a failure is reported.
    ScriptArgumentCountScope count(copies.Count());
    // With no runner installed, ran is false and the error is the same as for an unknown script.
    ran = kept.scriptRunner && kept.scriptRunner(script, self, other, result, copies.Count(), copies.Pointers());
  }
  if (!ran) Runtime_Error("call to non-existent script");
  return result;
}

ScriptValue* VM_CallExtensionFunction(CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                                      int index, ScriptValue** args) {
  if (!kept.extensionCaller) {
    ReleaseValue(result);
    return result;
  }
  ArgumentCopies copies(argc, args);
  ReleaseValue(result);
  ScriptArgumentCountScope count(copies.Count());
  // The caller receives an id counted from the base: FUNCTION_EXTENSION_BASE + 3 arrives as 3.
  kept.extensionCaller(index - FUNCTION_EXTENSION_BASE, self, other, result, copies.Count(), copies.Values());
  return result;
}
