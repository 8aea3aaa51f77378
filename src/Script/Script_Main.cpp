#include "Script/Script_Main.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_String.h"
#include "Code/Code_Call.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase_Services.h"
#include "Code/VM_Exec.h"
#include "Base/Base_NameIndex.h"
#include "Base/Base_ResourceTable.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

namespace {
// The file's state. Its tables own blocks and cannot be assigned: the reset
// empties them (Clear), which leaves each as a fresh one.
struct ScriptTables {
  // The scripts by index, each slot's name in the table (a script's m_name
  // points at it).
  ResourceTable<CScript> scripts;
  // Names to indices, the first script of a name answering (the binding of
  // a game's names asks for every function it calls).
  NameIndex names;
};
ScriptTables s;
}  // namespace

void Script_Free() {
  s.scripts.Clear();
  s.names.Clear();
}

bool Script_Load(const uint8_t* body, uint32_t /*size*/) {
  Script_Free();
  // Scripts answer the call service of compiled code, the calls of the
  // compiler's code (the runner's services), the function finder and the
  // resource-name lookup.
  VM_SetScriptRunner(Script_Run);
  Code_SetScriptServices(CodeScriptServices{Script_Perform, Script_Bytecode});
  Code_Function_SetScriptLookup(Script_Find);
  Code_Constant_SetResourceFinder(RESOURCE_SCRIPT, Script_Find);
  s.scripts.Load(
      body, ResourceTable<CScript>::ChunkCount(body),
      [](uint32_t off) {
        CScript* script = new CScript;
        script->m_codeIndex = DataFile_S32(off + datafile::SCPT_CODE);
        script->m_code = Code_Get(script->m_codeIndex);
        return script;
      },
      [](uint32_t off) { return DataFile_Text(DataFile_U32(off + datafile::SCPT_NAME)); });
  for (int32_t i = 0; i < s.scripts.Count(); i++) {
    CScript* script = s.scripts.Get(i);
    if (!script) continue;
    script->m_name = s.scripts.SlotName(i);
    if (script->m_name) s.names.Insert(script->m_name, i, false);
  }
  return true;
}

void* CScript::operator new(size_t size) { return MEM_ALLOC(size); }
void CScript::operator delete(void* block) { MemoryManager_Free(block); }

int32_t Script_Count() { return s.scripts.Count(); }
bool Script_Exists(int32_t index) { return s.scripts.Exists(index); }
CScript* Script_Data(int32_t index) { return s.scripts.Get(index); }
// A script without a name reads as null, as it always has (Name would give
// "<undefined>").
const char* Script_GetName(int32_t index) { return Script_Exists(index) ? s.scripts.Get(index)->m_name : "<undefined>"; }

int32_t Script_Find(const char* name) {
  return name ? s.names.Find(name) : -1;
}

int32_t Script_Bytecode(int32_t index, VMCode* out) {
  CScript* script = Script_Data(index);
  if (!script) return -1;
  CCode* c = script->GetCode();
  if (c && !c->m_bytecode) return 0;  // compiled ahead, a constant, or not compiled: Script_Perform runs it
  out->code = c ? c->m_bytecode : nullptr;
  out->debugInfo = c ? c->m_debugInfo : nullptr;
  out->source = c ? c->m_source : nullptr;
  out->name = c ? c->m_name : script->m_name;
  out->codeIndex = c ? c->m_index : -1;
  return 1;
}

// The call-stack prefix of an error text keeps at most this many
// "In script" lines, so the cause below them survives deep recursion.
constexpr int kMaxScriptPrefixLines = 8;

// Past the first prefix line once inner already has the most it may keep.
static const char* TrimPrefix(const char* inner) {
  const char* p = inner;
  int lines = 0;
  while (std::strncmp(p, "In script ", 10) == 0) {
    const char* nl = std::strchr(p, '\n');
    if (!nl) break;
    p = nl + 1;
    ++lines;
  }
  if (lines < kMaxScriptPrefixLines) return inner;
  return std::strchr(inner, '\n') + 1;
}

static bool Fail(int32_t index, const char* why) {
  const char* inner = why ? why : (Code_LastError ? Code_LastError : "");
  inner = TrimPrefix(inner);
  size_t n = std::strlen(inner) + std::strlen(Script_GetName(index)) + 16;
  char* text = static_cast<char*>(MEM_ALLOC(n));
  std::snprintf(text, n, "In script %s:\n%s", Script_GetName(index), inner);
  Code_SetPendingError(text);
  MemoryManager_Free(text);
  return false;
}

bool Script_Perform(int32_t index, CObjInstance* self, CObjInstance* other, int argc, ScriptValue* res,
                    ScriptValue* args) {
  if (!Script_Exists(index)) return Fail(index, "the script does not exist");
  CCode* code = s.scripts.Get(index)->m_code;
  if (!code) return true;
  if (code->m_nativeScript) {
    std::vector<ScriptValue*> ptrs(argc > 0 ? size_t(argc) : 0);
    for (int i = 0; i < argc; i++) ptrs[i] = &args[i];
    code->m_nativeScript(&self, &other, res, argc, ptrs.data());
    Code_ClearPendingError();
    return true;
  }
  if (!Code_Execute(self, other, code, res) || Code_PendingError) return Fail(index, nullptr);
  return true;
}

bool Script_Run(int index, CObjInstance* self, CObjInstance* other, ScriptValue* res, int argc, ScriptValue** args) {
  if (!Script_Exists(index)) return false;
  CCode* code = s.scripts.Get(index)->m_code;
  if (code && code->m_nativeScript) {
    code->m_nativeScript(&self, &other, res, argc, args);
    return true;
  }
  std::vector<ScriptValue> values(argc > 0 ? size_t(argc) : 0, Value_MakeUndefined());
  for (int i = 0; i < argc; i++) Value_Copy(&values[i], args[i]);
  if (!Script_Perform(index, self, other, argc, res, values.data()))
    dbg_csol.Output("%s\n", Code_LastError ? Code_LastError : "");
  for (ScriptValue& v : values) ReleaseValue(&v);
  return true;
}

void Script_Prepare() {
  for (int32_t i = 0; i < s.scripts.Count(); i++) {
    CScript* script = s.scripts.Get(i);
    if (!script) continue;
    CCode* code = script->m_code;
    if (!code || code->m_nativeScript || code->m_compiled || !CCode::GetText(code)) continue;
    std::string name = std::string("Script.") + (script->m_name ? script->m_name : "");
    if (CCode::Compile(code, name.c_str())) continue;
    std::string text = std::string("COMPILATION ERROR in Script: ") + (script->m_name ? script->m_name : "") + "\n" +
                       (Code_LastError ? Code_LastError : "");
    Code_Error_Show(text.c_str(), false);
  }
}
