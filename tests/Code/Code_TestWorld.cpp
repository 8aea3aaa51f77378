/*
 * Plays the runner's part for the compiler phases, the tree interpreter and the bytecode machine,
 * by filling a CodeServices table with plain functions that look up names, keep variables, list
 * instances and make calls. These functions take no world argument, so they share the current
 * world through g_testWorld, and one world may live at a time. Source text goes through Compile to
 * a tree, and to bytecode when that switch is on; Execute then runs it on the matching engine.
 * Text shown by scripts gathers in output, while a failure leaves its message in errorText and
 * raises errorFlag.
 */
#include "Code_TestWorld.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Fold.h"
#include "Code/Code_Interp.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Phase_Resolve.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Gen.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_State.h"

// Set by the constructor and set to null by the destructor. If two worlds overlapped, the services
// would serve the newer one, and the end of either would leave them without a world.
TestWorld* g_testWorld = nullptr;

// The unit owns all that Compile hung on it: the bytecode with its debug information, the tree,
// and the copied constant. Parts that were never made are null or empty.
TestUnit::~TestUnit() {
  delete bytecode;
  delete debugInfo;
  CodeNode_Free(&root);
  ReleaseValue(&constant);
}

// The map does not release what its values hold, so strings and arrays are let go by hand.
TestInstance::~TestInstance() {
  for (auto& kv : vars) ReleaseValue(&kv.second);
}

// Gives the text that show_debug_message and string share. Whole reals print without decimals and
// others with two: 3 gives "3" and 2.5 gives "2.50".
std::string TestValueText(const ScriptValue* v) {
  char buffer[64];
  switch (v->Kind()) {
    case VALUE_STRING: return v->str ? v->str : "";
    case VALUE_REAL:
      if (std::isnan(v->real)) return "NaN";
      // The bound keeps the cast to long long in range; a larger whole number or an infinity takes
      // the other branch.
      if (v->real == std::floor(v->real) && std::fabs(v->real) < 1e18) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v->real));
      } else {
        std::snprintf(buffer, sizeof buffer, "%.2f", v->real);
      }
      return buffer;
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_INT32: return std::to_string(v->v32);
    case VALUE_INT64: return std::to_string(v->v64);
    default: return "<value>";
  }
}

namespace {

TestWorld& W() { return *g_testWorld; }
// The cast holds only because a unit hands out its own address as the CCode handle; no separate
// CCode object exists here.
TestUnit* Unit(CCode* code) { return reinterpret_cast<TestUnit*>(code); }

// --- the unit and the error reporter (the compile-error text layout) ---
const char* UnitText(CCode* code) { return Unit(code)->hasText ? Unit(code)->text.c_str() : nullptr; }

void ReportError(CCode* code, int32_t position, const char* message) {
  TestWorld& w = W();
  if (w.errorFlag) return;
  w.errorFlag = true;
  const std::string& text = Unit(code)->text;
  int32_t length = static_cast<int32_t>(text.size());
  if (position < 0) position = 0;
  // The length itself is allowed, so an error at the end of the text still finds its line.
  if (position > length) position = length;
  int line = 1, column = 0;
  int32_t lineStart = 0;
  for (int32_t i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
      lineStart = i + 1;
    } else if (text[i] != '\r') {
      // Carriage returns are not counted as columns, so a text with CRLF line ends reports the
      // same positions as one with plain newlines.
      ++column;
    }
  }
  size_t lineEnd = text.find('\n', static_cast<size_t>(position));
  if (lineEnd == std::string::npos) lineEnd = text.size();
  std::string lineText = text.substr(static_cast<size_t>(lineStart), lineEnd - static_cast<size_t>(lineStart));
  char buffer[4096];
  if (Unit(code)->kind == 1)
    std::snprintf(buffer, sizeof buffer, "Error in code at line %d:\n   %s\n\nat position %d: %s", line,
                  lineText.c_str(), column + 1, message);
  else
    std::snprintf(buffer, sizeof buffer, "Error in expression: %s\n position %d: %s", text.c_str(), column + 1,
                  message);
  w.errorText = buffer;
  w.errorMessage = message;
  w.errorPosition = position;
}
bool ErrorPending() { return W().errorFlag; }
void ClearError() { W().errorFlag = false; }

// --- names ---
bool FindFunction(const char* name, int32_t* index) {
  *index = -1;
  if (!name || !*name) return false;
  TestWorld& w = W();
  // Scripts are searched before built-ins, so a script hides a built-in of the same name. The
  // ranges tell the kinds apart later: scripts count from 100000, built-ins from 0, and
  // script_execute has 499999 to itself.
  for (size_t i = 0; i < w.scripts.size(); ++i)
    if (w.scripts[i].name == name) return (*index = 100000 + static_cast<int32_t>(i)), true;
  if (std::strcmp(name, "script_execute") == 0) return (*index = 499999), true;
  for (size_t i = 0; i < w.builtins.size(); ++i)
    if (w.builtins[i].name == name) return (*index = static_cast<int32_t>(i)), true;
  return false;
}
// Returns -1 for a script or script_execute, whose argument count is open, and -100 for an index
// that names no function. A built-in gives the count it was added with, which is also -1 for max.
int32_t FunctionArgCount(int32_t index) {
  if (index >= 100000 && index < 500000) return -1;
  if (index >= 0 && index < static_cast<int32_t>(W().builtins.size())) return W().builtins[index].argc;
  return -100;
}
// A script's name used as a value gives its plain index, 0 for the first, without the 100000 that
// FindFunction adds. A constant of the same name wins.
bool ResolveConstant(const char* name, ScriptValue* out) {
  auto it = W().constants.find(name ? name : "");
  if (it == W().constants.end()) {
    for (size_t i = 0; i < W().scripts.size(); ++i) {
      if (W().scripts[i].name == name) {
        Value_SetReal(out, static_cast<double>(i));
        return true;
      }
    }
    return false;
  }
  Value_Copy(out, &it->second);
  return true;
}
int32_t FindOrAddVariable(const char* name) { return W().VariableId(name ? name : ""); }
// The reverse of VariableId, with the same two ranges: built-in names from 0, user names from
// 100000.
const char* VariableName(int32_t id) {
  TestWorld& w = W();
  if (id >= 0 && id < static_cast<int32_t>(w.builtinVariables.size())) return w.builtinVariables[id].c_str();
  if (id >= 100000 && id - 100000 < static_cast<int32_t>(w.userVariables.size()))
    return w.userVariables[id - 100000].c_str();
  return "<unknown variable>";
}

// --- variable storage: (id, packed index) -> value ---
using Store = std::map<std::pair<int32_t, int32_t>, ScriptValue>;

// The test world keeps a variable without index as its element 0.
int32_t Cell(int32_t index) { return index == ARRAY_INDEX_NONE ? 0 : index; }

// Reads one element and always writes out. After a[3] = 1 alone, a[3] gives 1 and true, while a[1]
// gives 0 and false, because the variable exists without that element. A variable with no element
// at all reads as 0 and true, unless variableReadOption turns that into a failure.
bool StoreGet(Store& store, int32_t id, int32_t index, ScriptValue* out) {
  index = Cell(index);
  auto it = store.find({id, index});
  if (it != store.end()) {
    Value_Copy(out, &it->second);
    return true;
  }
  bool held = false;
  // Looks for any element under this id, whatever its index, to tell a missing element from a
  // missing variable.
  for (auto& kv : store) held = held || kv.first.first == id;
  if (held || W().variableReadOption) {
    // An element the variable does not have, or the read option's failure.
    Value_SetReal(out, W().variableReadOption ? 12345678.9 : 0);
    return false;
  }
  Value_SetReal(out, 0);
  return true;
}
// Creates just the element written: setting a[3] does not make a[0] to a[2]. A new cell starts as
// real 0, so Value_Copy has a valid value to write over.
void StoreSet(Store& store, int32_t id, int32_t index, const ScriptValue* value) {
  index = Cell(index);
  auto it = store.find({id, index});
  if (it == store.end()) it = store.emplace(std::make_pair(id, index), Value_MakeReal(0)).first;
  Value_Copy(&it->second, value);
}

// Gives 7 for "argument7" and -1 for names without a pure number at the end, such as
// "argument_count". Plain "argument" also gives -1, because its slot comes from the index and the
// callers handle it first.
int32_t ArgumentSlot(const std::string& name) {
  if (name.rfind("argument", 0) != 0 || name.size() <= 8) return -1;
  std::string rest = name.substr(8);
  for (char c : rest)
    if (c < '0' || c > '9') return -1;
  return std::stoi(rest);
}

// The id must be a valid index into builtinVariables; it is not checked here. Both argument[2] and
// argument2 lead to slot 2 of Script_Arguments, while x and y are stored with the instance like
// user variables.
bool GetBuiltinVariable(TestInstance* inst, int32_t id, int32_t index, ScriptValue* out) {
  const std::string& name = W().builtinVariables[id];
  if (name == "id") return Value_SetReal(out, inst->id), true;
  if (name == "object_index") return Value_SetReal(out, inst->object), true;
  if (name == "argument_count") {
    Value_SetReal(out, Script_ArgumentCount);
    return true;
  }
  int32_t slot = name == "argument" ? Cell(index) : ArgumentSlot(name);
  if (slot >= 0) {
    // Reading past the last slot succeeds with 0, whereas SetVariable refuses a write there.
    if (slot >= SCRIPT_ARGUMENT_SLOTS) {
      Value_SetReal(out, 0);
      return true;
    }
    Value_Copy(out, &Script_Arguments[slot]);
    return true;
  }
  return StoreGet(inst->vars, id, index, out);  // x, y: plain instance fields
}

bool GetVariable(CObjInstance* inst, int32_t id, int32_t index, ScriptValue* out) {
  if (!inst) return false;
  if (id < 10000) return GetBuiltinVariable(AsTest(inst), id, index, out);
  return StoreGet(AsTest(inst)->vars, id, index, out);
}
// False means that nothing was stored: there is no instance, the name is read-only, or the
// argument slot is out of range. Other built-in names fall through to the instance's store.
bool SetVariable(CObjInstance* inst, int32_t id, int32_t index, const ScriptValue* value) {
  if (!inst) return false;
  if (id < 10000) {
    const std::string& name = W().builtinVariables[id];
    if (name == "id" || name == "object_index" || name == "argument_count") return false;  // read-only
    int32_t slot = name == "argument" ? Cell(index) : ArgumentSlot(name);
    if (slot >= 0) {
      if (slot >= SCRIPT_ARGUMENT_SLOTS) return false;
      Value_Copy(&Script_Arguments[slot], value);
      return true;
    }
  }
  StoreSet(AsTest(inst)->vars, id, index, value);
  return true;
}
bool GetGlobal(int32_t id, int32_t index, ScriptValue* out) { return StoreGet(W().globals, id, index, out); }
void SetGlobal(int32_t id, int32_t index, const ScriptValue* value) { StoreSet(W().globals, id, index, value); }
// Being defined is kept apart from having a value: SetGlobal stores without marking the variable,
// and GlobalDefine marks it without storing.
bool GlobalIsDefined(int32_t id) {
  return id >= 100000 && id - 100000 < static_cast<int32_t>(W().definedGlobals.size()) &&
         W().definedGlobals[id - 100000];
}
void GlobalDefine(int32_t id) {
  if (id < 100000) return;
  // The list grows to reach the id, so 100003 needs four entries; those skipped over start as
  // false.
  if (static_cast<int32_t>(W().definedGlobals.size()) <= id - 100000) W().definedGlobals.resize(id - 100000 + 1);
  W().definedGlobals[id - 100000] = true;
}

bool IsLive(CObjInstance* inst) { return inst && !AsTest(inst)->removed && !AsTest(inst)->deactivated; }

// An object counts as its own descendant. With the constructor's objects, obj_child (2) descends
// from obj_base (1) but not the reverse. The limit of 100 steps ends the walk if the parents form
// a ring.
bool DescendsFrom(int32_t object, int32_t ancestor) {
  for (int guard = 0; guard < 100 && object >= 0; ++guard) {
    if (object == ancestor) return true;
    auto it = W().objectParents.find(object);
    object = it == W().objectParents.end() ? -1 : it->second;
  }
  return false;
}

// Lists live matches in creation order. A target from 100000 up is an instance id, a smaller one
// from 0 up is an object together with its descendants, and a negative one other than TARGET_ALL
// matches nothing.
std::vector<TestInstance*> Targets(int32_t target) {
  std::vector<TestInstance*> list;
  for (auto& inst : W().instances) {
    bool match = target == TARGET_ALL ? true
                 : target >= 100000   ? inst->id == target
                 : target >= 0        ? DescendsFrom(inst->object, target)
                                      : false;
    if (match && !inst->removed && !inst->deactivated) list.push_back(inst.get());
  }
  return list;
}
// A read takes the oldest live match, while SetForTarget writes to every match.
bool GetForTarget(int32_t target, int32_t id, int32_t index, ScriptValue* out) {
  auto list = Targets(target);
  if (list.empty()) return false;
  return GetVariable(list[0]->Inst(), id, index, out);
}
// Returns the last write's result, which stands for all of them, since a refusal depends on the
// variable and index and not on the instance. No match gives false.
bool SetForTarget(int32_t target, int32_t id, int32_t index, const ScriptValue* value) {
  auto list = Targets(target);
  bool ok = false;
  for (TestInstance* inst : list) ok = SetVariable(inst->Inst(), id, index, value);
  return ok;
}
bool VariableReadOption() { return W().variableReadOption; }

// The engine sees the store as an opaque pointer and must hand it back to LocalsDelete, which
// releases the values before the map goes.
void* LocalsCreate() { return new Store(); }
bool LocalsGet(void* locals, int32_t id, int32_t index, ScriptValue* out) {
  return StoreGet(*static_cast<Store*>(locals), id, index, out);
}
void LocalsSet(void* locals, int32_t id, int32_t index, const ScriptValue* value) {
  StoreSet(*static_cast<Store*>(locals), id, index, value);
}
void LocalsDelete(void* locals) {
  Store* store = static_cast<Store*>(locals);
  for (auto& kv : *store) ReleaseValue(&kv.second);
  delete store;
}

// Removed and deactivated instances are found too; IsLive is the separate test for those.
CObjInstance* InstanceFind(int32_t id) {
  for (auto& inst : W().instances)
    if (inst->id == id) return inst->Inst();
  return nullptr;
}
// Unlike Targets, this keeps removed and deactivated instances and treats every number from 0 up
// as an object. The array is a snapshot whose ownership passes to the caller; an empty list gives
// null and 0 without an allocation.
int32_t InstanceList(int32_t target, CObjInstance*** out) {
  std::vector<TestInstance*> list;
  if (target == TARGET_ALL || target >= 0) {
    for (auto& inst : W().instances)
      if (target == TARGET_ALL || DescendsFrom(inst->object, target)) list.push_back(inst.get());
  }
  *out = nullptr;
  if (list.empty()) return 0;
  *out = static_cast<CObjInstance**>(MEM_ALLOC(sizeof(CObjInstance*) * list.size()));
  for (size_t i = 0; i < list.size(); ++i) (*out)[i] = list[i]->Inst();
  return static_cast<int32_t>(list.size());
}

// Each call with a valid index is counted, even when no routine is attached. builtinCalls grows on
// demand, so it may be shorter than builtins.
void CallBuiltin(int32_t index, ScriptValue* result, CObjInstance* self, CObjInstance* other, int32_t argc,
                 ScriptValue* args) {
  TestWorld& w = W();
  if (index < 0 || index >= static_cast<int32_t>(w.builtins.size())) return;
  if (static_cast<int32_t>(w.builtinCalls.size()) <= index) w.builtinCalls.resize(index + 1);
  ++w.builtinCalls[index];
  if (w.builtins[index].routine) w.builtins[index].routine(result, AsTest(self), AsTest(other), argc, args);
}

bool CallScript(int32_t script, CObjInstance* self, CObjInstance* other, int32_t argc, ScriptValue* result,
                ScriptValue* args) {
  TestWorld& w = W();
  if (script < 0 || script >= static_cast<int32_t>(w.scripts.size())) {
    ReportError(w.scripts.empty() ? nullptr : w.scripts[0].unit->Code(), 0, "Script does not exist.");
    return false;
  }
  TestWorld::Script& s = w.scripts[script];
  // A script that was not compiled beforehand is compiled at its first call, and a compile error
  // then fails the call.
  if (!s.unit->compiled && !w.Compile(s.unit.get())) return false;
  // The argument slots hold copies of the arguments for the call, as the
  // runner's script service does.
  bool ok;
  {
    ScriptArgumentsScope slots(args, argc);
    ScriptArgumentCountScope count(argc);
    ok = w.Execute(s.unit.get(), AsTest(self), AsTest(other), result);
  }
  // Each level adds its heading in front as the failure travels outward, so if a calls b and b
  // fails, the text reads "In script a:", then "In script b:", then the cause.
  if (!ok) w.errorText = "In script " + s.name + ":\n" + w.errorText;
  return ok;
}

// Returns -1 for no such script, 0 for one without bytecode to run (a failed compile or a
// constant) and 1 with out filled. The pointers are borrowed from the script and its unit, and
// adding a script may move the name.
int32_t ScriptBytecode(int32_t script, VMCode* out) {
  TestWorld& w = W();
  if (script < 0 || script >= static_cast<int32_t>(w.scripts.size())) return -1;
  TestWorld::Script& s = w.scripts[script];
  if (!s.unit->compiled && !w.Compile(s.unit.get())) return 0;
  if (s.unit->kind == 3) return 0;
  out->code = s.unit->bytecode;
  out->debugInfo = s.unit->debugInfo;
  out->source = s.unit->text.c_str();
  out->name = s.name.c_str();
  return 1;
}

// Raises stopped as well as errorFlag. Execute lowers only errorFlag, so after a machine error
// further bytecode runs are refused for the rest of this world's life.
void MachineError(const char* text) {
  TestWorld& w = W();
  w.errorText = text;
  w.errorMessage = text;
  w.errorFlag = true;
  w.stopped = true;
}

bool CallExtension(int32_t, CObjInstance*, CObjInstance*, int32_t, ScriptValue*, ScriptValue*) { return false; }

void ShowDebugMessage(ScriptValue*, TestInstance*, TestInstance*, int32_t, ScriptValue* args) {
  W().output += TestValueText(&args[0]) + "\n";
}
// Only marks the instance. It stays in the world's list, so pointers an engine still holds remain
// valid until the world ends.
void InstanceDestroy(ScriptValue*, TestInstance* self, TestInstance*, int32_t, ScriptValue*) {
  if (self) self->removed = true;
}
// Reads the arguments as reals without looking at their kind; no arguments give 0.
void Max(ScriptValue* result, TestInstance*, TestInstance*, int32_t argc, ScriptValue* args) {
  double best = argc > 0 ? args[0].real : 0;
  for (int32_t i = 1; i < argc; ++i) best = args[i].real > best ? args[i].real : best;
  Value_SetReal(result, best);
}
// Leaves result as it was handed in, which lets a test call a built-in that gives no value.
void NoResult(ScriptValue*, TestInstance*, TestInstance*, int32_t, ScriptValue*) {}
void String(ScriptValue* result, TestInstance*, TestInstance*, int32_t, ScriptValue* args) {
  Value_SetString(result, TestValueText(&args[0]).c_str());
}
void Abs(ScriptValue* result, TestInstance*, TestInstance*, int32_t, ScriptValue* args) {
  Value_SetReal(result, std::fabs(args[0].real));
}
// Text is read by atof, so "12abc" gives 12 and "abc" gives 0.
void Real(ScriptValue* result, TestInstance*, TestInstance*, int32_t, ScriptValue* args) {
  Value_SetReal(result, args[0].kind == VALUE_STRING ? std::atof(args[0].str ? args[0].str : "") : args[0].real);
}

}  // namespace

TestWorld::TestWorld() {
  g_testWorld = this;
  // The entries are matched to the structure's fields by position, so their order must follow its
  // declaration. Null marks a service this world does not offer.
  services = CodeServices{
      UnitText,       ReportError,     ErrorPending,  ClearError,     FindFunction,       FunctionArgCount,
      ResolveConstant, FindOrAddVariable, VariableName, GetVariable,  SetVariable,        GetGlobal,
      SetGlobal,      GlobalIsDefined, GlobalDefine,  GetForTarget,   SetForTarget,       VariableReadOption,
      LocalsCreate,   LocalsGet,       LocalsSet,     LocalsDelete,   InstanceFind,       IsLive,
      InstanceList,   CallBuiltin,     CallScript,    CallExtension,  nullptr,            nullptr,
      ScriptBytecode, nullptr,        nullptr,       nullptr,        nullptr,
  };
  // The address of a member is handed over, so the world must stay where it is while the services
  // are in use.
  Code_SetServices(&services);
  VM_SetErrorHandler(MachineError);
  Variable_Reset();
  for (const char* name : {"x", "y", "id", "object_index", "argument", "argument_count"})
    builtinVariables.push_back(name);
  // Ids follow from the order of adding: the six names above take 0 to 5, so argument0 is 6 and
  // argument15 is 21.
  for (int i = 0; i < 16; ++i) builtinVariables.push_back("argument" + std::to_string(i));
  AddBuiltin("show_debug_message", 1, ShowDebugMessage);
  AddBuiltin("instance_destroy", 0, InstanceDestroy);
  AddBuiltin("max", -1, Max);
  AddBuiltin("no_result", 0, NoResult);
  AddBuiltin("string", 1, String);
  AddBuiltin("abs", 1, Abs);
  AddBuiltin("real", 1, Real);
  AddConstant("self", -1);
  AddConstant("other", -2);
  AddConstant("all", -3);
  AddConstant("noone", -4);
  AddConstant("global", -5);
  AddConstant("true", 1);
  AddConstant("false", 0);
  AddConstant("pi", 3.141592653589793);
  AddObject("obj_thing", 0);
  AddObject("obj_base", 1);
  AddObject("obj_child", 2, 1);
}

TestWorld::~TestWorld() {
  Code_SetServices(nullptr);
  VM_SetErrorHandler(nullptr);
  Variable_Reset();
  for (auto& kv : constants) ReleaseValue(&kv.second);
  for (auto& kv : globals) ReleaseValue(&kv.second);
  // Cleared here instead of being left to the members' own destruction, so that trees and bytecode
  // are gone before Code_Phase4_Shutdown runs.
  scripts.clear();
  runUnits.clear();
  instances.clear();
  Code_Phase4_Shutdown();
  g_testWorld = nullptr;
}

// The returned index is also the function's id and its place in builtinCalls. Adding a name again
// does not replace the first entry, which FindFunction still finds.
int32_t TestWorld::AddBuiltin(const std::string& name, int32_t argc, TestBuiltin routine) {
  builtins.push_back({name, argc, routine});
  return static_cast<int32_t>(builtins.size()) - 1;
}

int32_t TestWorld::AddScript(const std::string& name, const std::string& source) {
  Script s{name, std::make_unique<TestUnit>()};
  s.unit->text = source;
  scripts.push_back(std::move(s));
  return static_cast<int32_t>(scripts.size()) - 1;
}

void TestWorld::AddConstant(const std::string& name, double value) {
  ReleaseValue(&constants[name]);
  constants[name] = Value_MakeReal(value);
}

void TestWorld::AddStringConstant(const std::string& name, const char* text) {
  ScriptValue v = Value_MakeReal(0);
  Value_SetString(&v, text);
  ReleaseValue(&constants[name]);
  // The map takes over the string held by v, so v is not released here.
  constants[name] = v;
}

// One numbering serves instance, global and local variables, so the same name has the same id in
// each store. The first user name gets 100000, the next 100001, and asking again gives the old id.
int32_t TestWorld::VariableId(const std::string& name) {
  for (size_t i = 0; i < builtinVariables.size(); ++i)
    if (builtinVariables[i] == name) return static_cast<int32_t>(i);
  auto it = variableIds.find(name);
  if (it != variableIds.end()) return it->second;
  userVariables.push_back(name);
  int32_t id = 100000 + static_cast<int32_t>(userVariables.size()) - 1;
  variableIds[name] = id;
  return id;
}

void TestWorld::AddObject(const std::string& name, int32_t index, int32_t parent) {
  AddConstant(name, index);
  if (parent >= 0) objectParents[index] = parent;
}

void TestWorld::ClearObjects() {
  for (const char* name : {"obj_thing", "obj_base", "obj_child"}) {
    ReleaseValue(&constants[name]);
    constants.erase(name);
  }
  // AddObject writes a parent only when there is one. Without this, a new object 2 without a
  // parent would still descend from object 1.
  objectParents.clear();
}

// Each instance has its own allocation, so the returned pointer stays good as the list grows. The
// world owns it.
TestInstance* TestWorld::AddInstance(int32_t object) {
  auto inst = std::make_unique<TestInstance>();
  inst->id = nextInstanceId++;
  inst->object = object;
  instances.push_back(std::move(inst));
  return instances.back().get();
}

bool TestWorld::Compile(TestUnit* unit) {
  // Both lists start zeroed because the chain below stops at the first phase that fails, and the
  // frees after it run in every case.
  Phase1TokenList lex{};
  Phase2TokenList resolved{};
  CCode* code = unit->Code();
  bool ok = Code_Phase1_Lex(code, &lex) && Code_Phase2_Resolve(code, &lex, &resolved) &&
            (unit->kind == 1 ? Code_Phase3_ParseProgram(code, &resolved, &unit->root)
                             : Code_Phase3_ParseExpression(code, &resolved, &unit->root)) &&
            Code_Phase4_Check(code, &unit->root);
  Code_Phase1_Free(&lex);
  Code_Phase2_Free(&resolved);
  if (!ok) return false;
  // An expression whose checked tree is a single constant, such as 5, becomes kind 3: its value is
  // copied out, and neither engine is needed to run it.
  if (unit->kind == 2 && unit->root.kind == NODE_CONSTANT) {
    Value_Copy(&unit->constant, &unit->root.value);
    unit->kind = 3;
  }
  unit->compiled = true;
  // The switch must be set before compiling and kept until the run, because Execute uses it again
  // to choose the engine.
  if (bytecode && unit->kind != 3) unit->bytecode = Code_Gen_Compile(&unit->root, unit->kind == 1, &unit->debugInfo);
  return true;
}

bool TestWorld::Execute(TestUnit* unit, TestInstance* self, TestInstance* other, ScriptValue* result) {
  errorFlag = false;
  if (unit->kind == 3) {
    Value_Copy(result, &unit->constant);
    return true;
  }
  if (bytecode) {
    if (stopped) return false;
    // Lets go of what the caller's result held before the machine is given it to fill.
    ReleaseValue(result);
    return VM_Exec("test", self->Inst(), other->Inst(), unit->bytecode, result, unit->debugInfo, unit->text.c_str());
  }
  return Code_Interp_Run(self->Inst(), other->Inst(), unit->Code(), &unit->root, unit->kind == 1, result);
}

bool TestWorld::Run(const std::string& source, TestInstance* self) {
  if (!self) {
    // The default instance is made once and then reused, so variables set by one Run are still
    // there in the next.
    if (!defaultSelf) defaultSelf = AddInstance(0);
    self = defaultSelf;
  }
  // The unit is kept until the world ends, so its text, tree and bytecode outlive the run.
  runUnits.push_back(std::make_unique<TestUnit>());
  TestUnit* unit = runUnits.back().get();
  unit->text = source;
  if (!Compile(unit)) return false;
  ScriptValue result = Value_MakeUndefined();
  bool ok = Execute(unit, self, self, &result);
  ReleaseValue(&result);
  return ok;
}
