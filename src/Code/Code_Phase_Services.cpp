#include "Code/Code_Phase_Services.h"

#include "Platform/MemoryManager.h"

namespace {

// The runner's table. It knows no functions, constants or instances of its
// own yet; the runtime core's lookups plug in here.
bool g_errorFlag = false;

const char* RunnerUnitText(CCode*) { return nullptr; }
void RunnerReportError(CCode*, int32_t, const char*) { g_errorFlag = true; }
bool RunnerErrorPending() { return g_errorFlag; }
void RunnerClearError() { g_errorFlag = false; }
bool RunnerFindFunction(const char*, int32_t* index) {
  *index = -1;
  return false;
}
int32_t RunnerFunctionArgCount(int32_t) { return -100; }
bool RunnerResolveConstant(const char*, ScriptValue*) { return false; }
int32_t RunnerFindOrAddVariable(const char*) { return 100000; }
const char* RunnerVariableName(int32_t) { return "<unknown variable>"; }
bool RunnerGetVariable(CObjInstance*, int32_t, int32_t, ScriptValue* out) {
  Value_SetReal(out, 0);
  return false;
}
bool RunnerSetVariable(CObjInstance*, int32_t, int32_t, const ScriptValue*) { return false; }
bool RunnerGetGlobal(int32_t, int32_t, ScriptValue* out) {
  Value_SetReal(out, 0);
  return false;
}
void RunnerSetGlobal(int32_t, int32_t, const ScriptValue*) {}
bool RunnerGlobalIsDefined(int32_t) { return false; }
void RunnerGlobalDefine(int32_t) {}
bool RunnerGetForTarget(int32_t, int32_t, int32_t, ScriptValue* out) {
  Value_SetReal(out, 0);
  return false;
}
bool RunnerSetForTarget(int32_t, int32_t, int32_t, const ScriptValue*) { return false; }
bool RunnerVariableReadOption() { return false; }
void* RunnerLocalsCreate() { return nullptr; }
bool RunnerLocalsGet(void*, int32_t, int32_t, ScriptValue* out) {
  Value_SetReal(out, 0);
  return false;
}
void RunnerLocalsSet(void*, int32_t, int32_t, const ScriptValue*) {}
void RunnerLocalsDelete(void*) {}
CObjInstance* RunnerInstanceFind(int32_t) { return nullptr; }
bool RunnerInstanceIsLive(CObjInstance*) { return false; }
int32_t RunnerInstanceList(int32_t, CObjInstance*** out) {
  *out = nullptr;
  return 0;
}
void RunnerCallBuiltin(int32_t, ScriptValue*, CObjInstance*, CObjInstance*, int32_t, ScriptValue*) {}
bool RunnerCallScript(int32_t, CObjInstance*, CObjInstance*, int32_t, ScriptValue*, ScriptValue*) { return false; }
bool RunnerCallExtension(int32_t, CObjInstance*, CObjInstance*, int32_t, ScriptValue*, ScriptValue*) {
  return false;
}

const CodeServices kRunnerServices = {
    RunnerUnitText,        RunnerReportError,     RunnerErrorPending,     RunnerClearError,
    RunnerFindFunction,    RunnerFunctionArgCount, RunnerResolveConstant, RunnerFindOrAddVariable,
    RunnerVariableName,    RunnerGetVariable,     RunnerSetVariable,      RunnerGetGlobal,
    RunnerSetGlobal,       RunnerGlobalIsDefined, RunnerGlobalDefine,     RunnerGetForTarget,
    RunnerSetForTarget,    RunnerVariableReadOption, RunnerLocalsCreate,  RunnerLocalsGet,
    RunnerLocalsSet,       RunnerLocalsDelete,    RunnerInstanceFind,     RunnerInstanceIsLive,
    RunnerInstanceList,    RunnerCallBuiltin,     RunnerCallScript,       RunnerCallExtension,
};

const CodeServices* g_services = &kRunnerServices;

}  // namespace

const CodeServices* Code_Services() { return g_services; }
void Code_SetServices(const CodeServices* services) { g_services = services ? services : &kRunnerServices; }
const CodeServices* Code_RunnerServices() { return &kRunnerServices; }
