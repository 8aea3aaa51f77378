#include "Code/Code_Record.h"

#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/VM_Exec.h"
#include "Value/Value_Error.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Platform/Console.h"
#include "Data/Data_ChunkCheck.h"
#include "Data/Data_Image.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Names.h"

AreaState<CodeUnits, "Code"> Code_Units;
AreaState<CodePending, "Code"> Code_Pending;

namespace {
CodeUnits& units = VX_OWN(Code_Units);
}  // namespace

CCode* Code_ReplaceList(CCode* list) {
  CCode* old = units.list;
  units.list = list;
  return old;
}

void Code_SetPendingError(const char* text) {
  Value_Error_SetLast(text);
  VX_OWN(Code_Pending).pendingError = true;
}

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
  while (units.list) {
    CCode* next = units.list->m_next;
    delete units.list;
    units.list = next;
  }
  MemoryManager_Free(units.table);
  units = {};
}

namespace {

// A managed copy of bytes of the data file as a buffer of the machine.
VMBuffer* CopyBuffer(uint32_t at, uint32_t bytes) {
  uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(bytes));
  std::memcpy(block, DataFileBase + at, bytes);
  return new VMBuffer(block, int32_t(bytes));
}

// The user variables the bytecode's ids stand for, added in their order so
// that name k has the id 100000 + k, and declared global where the code's
// "globalvar" declares them (compiling would have). False when a name
// already has another id (names of another game loaded before in this
// process): the bytecode then cannot be used and the units are compiled from
// their source.
bool AddBytecodeNames() {
  const DataChunk* vari = DataFile_Image().Find(datafile::TAG_VARI);
  if (!vari) return true;
  const uint32_t slots = DataFile_U32(vari->body + datafile::VARI_GLOBALS) +
                         DataFile_U32(vari->body + datafile::VARI_INSTANCES);
  const uint32_t at = vari->body + datafile::VARI_NAMES + 4 * slots;
  if (vari->size < at - vari->body + 4) return true;
  const uint32_t n = DataFile_U32(at);
  for (uint32_t k = 0; k < n; k++) {
    const uint32_t record = at + 4 + datafile::VARI_USER_RECORD_SIZE * k;
    const char* name = DataFile_Text(DataFile_U32(record));
    if (Code_Variable_FindOrAdd(name) != VARIABLE_USER_BASE + int32_t(k)) {
      dbg_csol.Output("Code_Load: the variable %s has another id already; the code is compiled from its source\n",
                      name);
      return false;
    }
  }
  for (uint32_t k = 0; k < n; k++)
    if (DataFile_U32(at + 8 + datafile::VARI_USER_RECORD_SIZE * k) & datafile::VARI_USER_DECLARED_GLOBAL)
      Variable_Global_Define(VARIABLE_USER_BASE + int32_t(k));
  return true;
}

// Gives a unit the bytecode and debug information of its entry, after the
// checks of code from outside have passed it: the validator's, and the walk
// of every path that keeps each item read as what it is (bytes made to look
// like bytecode would otherwise turn numbers into pointers). False (and the
// refusal's reason) when they fail.
bool AttachBytecode(CCode* c, uint32_t off) {
  using namespace datafile;
  c->m_bytecode = CopyBuffer(DataFile_U32(off + CODE_BYTECODE), DataFile_U32(off + CODE_BYTECODE_SIZE));
  if (uint32_t entries = DataFile_U32(off + CODE_DEBUG_COUNT))
    c->m_debugInfo = CopyBuffer(DataFile_U32(off + CODE_DEBUG), entries * CODE_DEBUG_ENTRY_SIZE);
  char why[256];
  if (VM_CheckStack(c->m_bytecode, why, sizeof why, true)) return true;
  Chunk_SetRefusalReason("code entry " + std::to_string(c->m_index) + " (" + (c->m_name ? c->m_name : "") + "): " + why);
  return false;
}

}  // namespace

bool Code_Load(const uint8_t* body, uint32_t /*size*/) {
  Code_Free();
  uint32_t n;
  std::memcpy(&n, body, 4);
  if (!n) return true;
  units.table = static_cast<CCode**>(MEM_ALLOC(sizeof(CCode*) * n));
  units.count = int32_t(n);
  // Bytecode from the data file runs as it is, unless "-oldexec" wants the
  // tree interpreter (which needs the source compiled).
  const bool fileHasBytecode = DataCheck_FormatNumber(DataFile_Image()) >= datafile::GEN8_BYTECODE_FROM_FORMAT;
  const bool useBytecode = fileHasBytecode && !Code_OldExec && AddBytecodeNames();
  for (uint32_t i = 0; i < n; i++) {
    uint32_t off;
    std::memcpy(&off, body + 4 + 4 * i, 4);
    if (!off) continue;
    CCode* c = new CCode(CodeKind(DataFile_U32(off + datafile::CODE_KIND)),
                         DataFile_Text(DataFile_U32(off + datafile::CODE_SOURCE)),
                         DataFile_Text(DataFile_U32(off + datafile::CODE_NAME)));
    c->m_index = int32_t(i);
    c->m_next = units.list;
    units.list = c;
    units.table[i] = c;
    if (useBytecode && DataFile_U32(off + datafile::CODE_BYTECODE_SIZE) && !AttachBytecode(c, off)) return false;
  }
  return true;
}

CCode* Code_Get(int32_t index) {
  if (index < 0 || index >= Code_Count) return nullptr;
  return units.table[index];
}

bool Code_Execute(CObjInstance* self, CObjInstance* other, CCode* code, ScriptValue* res) {
  VX_OWN(Code_Pending).pendingError = false;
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
