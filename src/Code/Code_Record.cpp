#include "Code/Code_Record.h"

#include <cstring>

#include "Base/Base_String.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/VM_Exec.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_ChunkFormat.h"
#include "Run/Run_Data.h"

CCode* Code_List = nullptr;
int32_t Code_Count = 0;
static CCode** s_table = nullptr;

bool Code_PendingError = false;

CCode::CCode(CodeKind kind, const char* source, const char* name)
    : m_kind(kind),
      m_source(String_Duplicate(source)),
      m_root(nullptr),
      m_value(Value_MakeUndefined()),
      m_compiled(false),
      m_compileFailed(false),
      m_bytecode(nullptr),
      m_debugInfo(nullptr),
      m_name(String_Duplicate(name)),
      m_index(-1),
      m_next(nullptr),
      m_nativeEvent(nullptr),
      m_nativeScript(nullptr) {}

CCode::~CCode() {
  Code_FreeTree(this);
  delete m_bytecode;
  delete m_debugInfo;
  ReleaseValue(&m_value);
  MemoryManager_Free(m_source);
  MemoryManager_Free(m_name);
}

void Code_Free() {
  while (Code_List) {
    CCode* next = Code_List->m_next;
    delete Code_List;
    Code_List = next;
  }
  MemoryManager_Free(s_table);
  s_table = nullptr;
  Code_Count = 0;
}

bool Code_Load(const uint8_t* body, uint32_t /*size*/) {
  Code_Free();
  uint32_t n;
  std::memcpy(&n, body, 4);
  if (!n) return true;
  s_table = static_cast<CCode**>(MEM_ALLOC(sizeof(CCode*) * n));
  Code_Count = int32_t(n);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t off;
    std::memcpy(&off, body + 4 + 4 * i, 4);
    if (!off) continue;
    CCode* c = new CCode(CodeKind(DataFile_U32(off + datafile::CODE_KIND)),
                         DataFile_Text(DataFile_U32(off + datafile::CODE_SOURCE)),
                         DataFile_Text(DataFile_U32(off + datafile::CODE_NAME)));
    c->m_index = int32_t(i);
    c->m_next = Code_List;
    Code_List = c;
    s_table[i] = c;
  }
  return true;
}

CCode* Code_Get(int32_t index) {
  if (index < 0 || index >= Code_Count) return nullptr;
  return s_table[index];
}

bool Code_Execute(CObjInstance* self, CObjInstance* other, CCode* code, ScriptValue* res) {
  Code_PendingError = false;
  if (!code) return true;
  // Compiled game code is timed as the interpreted code is, under its unit.
  if (code->m_nativeEvent) {
    if (VM_Sampling()) {
      VM_Profiler.begin(1, code->m_index);
      code->m_nativeEvent(&self, &other);
      if (VM_Sampling()) VM_Profiler.end();
    } else {
      code->m_nativeEvent(&self, &other);
    }
    return true;
  }
  if (code->m_nativeScript) {
    if (VM_Sampling()) {
      VM_Profiler.begin(1, code->m_index);
      code->m_nativeScript(&self, &other, res, 0, nullptr);
      if (VM_Sampling()) VM_Profiler.end();
    } else {
      code->m_nativeScript(&self, &other, res, 0, nullptr);
    }
    return true;
  }
  // A machine error is reported (and fatal) where it happens.
  if (code->m_bytecode) {
    if (VM_Sampling()) {
      VM_Profiler.begin(1, code->m_index);
      VM_Exec(code->m_name, self, other, code->m_bytecode, res, code->m_debugInfo, code->m_source);
      if (VM_Sampling()) VM_Profiler.end();
    } else {
      VM_Exec(code->m_name, self, other, code->m_bytecode, res, code->m_debugInfo, code->m_source);
    }
    return true;
  }
  if (Code_OldExec && (code->m_kind == CODE_PROGRAM || code->m_kind == CODE_EXPRESSION))
    return Code_Interp_Execute(self, other, code, res);
  if (code->m_kind == CODE_CONSTANT) {
    if (res) Value_Copy(res, &code->m_value);
    return true;
  }
  return true;
}

bool Code_Execute_Result(CObjInstance* self, CObjInstance* other, CCode* code, ScriptValue* res) {
  bool ok = Code_Execute(self, other, code, res);
  if (!ok && res) Value_SetString(res, "ERROR");
  return ok;
}
