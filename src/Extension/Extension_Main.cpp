/*
 * Reads extension packages from the data file and routes each call by function id to a library
 * entry, to compiled code or to nothing. Everything lives in one shared State object. The order is
 * Extension_Load, optionally Extension_SetCode, then Extension_Prepare, which builds the per-id
 * tables, then Extension_Initialise and finally Extension_Finalise. Lookups by name walk the
 * packages in chunk order and take the first match, while calls index the tables directly, so
 * before the preparation step each call is refused.
 */
#include "Extension/Extension_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Record.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Data/Data_Image.h"
#include "Data/Data_Folders.h"
#include "Script/Script_Main.h"
#include "Extension/Extension_Library.h"
#include "Variable/Variable_Arguments.h"

namespace {

// Extension_Prepare gives the four per-id tables the same length. A range check against callKinds
// therefore also covers definitions and codes, which the call functions rely on.
struct State {
  // Packages in chunk order; null for an empty slot or a dropped package.
  std::vector<std::unique_ptr<CExtensionPackage>> packages;
  // The per-id tables, max id + 1 entries each.
  std::vector<int32_t> definitions;
  std::vector<int32_t> callKinds;
  // Each id's argument count as the lookup finds it (the first function of
  // that id), made with the tables: every call of compiled code asks.
  std::vector<int32_t> argCounts;
  // The compiled code of each script-kind function, null for the others.
  std::vector<std::unique_ptr<CCode>> codes;
};
State s;

constexpr const char* DROPPED_FOLDER = "VexaGames";

// An offset without text becomes an empty string, because building a std::string from null is
// undefined. Callers test empty() instead.
std::string TextAt(uint32_t offset) {
  const char* text = DataFile_Text(offset);
  return text ? text : "";
}

// Copies the bytes rather than casting the pointer, since the body need not be aligned for a
// 32-bit read.
uint32_t BodyU32(const uint8_t* body, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, body + at, 4);
  return v;
}

// Functions: name, id, kind, result kind, external name, A, A kinds.
void ReadFunction(uint32_t at, CExtensionFunction* fn) {
  fn->name = TextAt(DataFile_U32(at));
  fn->id = DataFile_S32(at + 4);
  fn->kind = DataFile_S32(at + 8);
  fn->resultKind = DataFile_S32(at + 12);
  fn->externalName = TextAt(DataFile_U32(at + 16));
  uint32_t args = DataFile_U32(at + 20);
  fn->argCount = int32_t(args);
  // The kinds follow the count, four bytes each: argument 2 is read at + 32. Kinds from
  // EXTENSION_MAX_ARGS on are not stored, while argCount keeps the declared number.
  for (uint32_t i = 0; i < args && i < uint32_t(EXTENSION_MAX_ARGS); ++i) fn->argKinds[i] = DataFile_S32(at + 24 + 4 * i);
  // The id becomes a table index, so a negative one has no entry and a huge one would make the
  // tables huge. A refused function stays in its file's list, but EachFunction passes over it.
  fn->idValid = fn->id >= 0 && fn->id <= EXTENSION_MAX_ID;
  if (!fn->idValid)
    dbg_csol.Output("Extension function %s has id %d, outside 0 to %d: it is skipped\n", fn->name.c_str(), fn->id,
                    EXTENSION_MAX_ID);
}

// Files: name, finalisation, initialisation, kind, M, M function offsets.
// The chunk carries no constants: every file's constant list stays empty.
void ReadFile(uint32_t at, CExtensionFile* file) {
  file->fileName = TextAt(DataFile_U32(at));
  file->finalName = TextAt(DataFile_U32(at + 4));
  file->initName = TextAt(DataFile_U32(at + 8));
  file->kind = DataFile_S32(at + 12);
  uint32_t count = DataFile_U32(at + 16);
  // A zero offset leaves its slot default-constructed, so slot k still matches entry k of the
  // chunk.
  file->functions.resize(count);
  for (uint32_t k = 0; k < count; ++k)
    if (uint32_t fn = DataFile_U32(at + 20 + 4 * k)) ReadFunction(fn, &file->functions[k]);
}

// Every live package's functions in lookup order.
template <typename Visit>
bool EachFunction(Visit visit) {
  // A visitor that returns true ends the walk, so the first match wins when names or ids repeat.
  // One that returns false throughout sees every function with a valid id, as the search for the
  // highest id needs.
  for (const auto& p : s.packages) {
    if (!p) continue;
    for (const CExtensionFile& f : p->files)
      for (const CExtensionFunction& fn : f.functions)
        if (fn.idValid && visit(*p, f, fn)) return true;
  }
  return false;
}

// Unnamed functions are passed over, so an id shared by an unnamed and a named function gives the
// named one. The pointer leads into the package table and is valid only as long as that package.
const CExtensionFunction* FunctionById(int32_t id) {
  const CExtensionFunction* found = nullptr;
  EachFunction([&](const CExtensionPackage&, const CExtensionFile&, const CExtensionFunction& fn) {
    if (fn.id != id || fn.name.empty()) return false;
    found = &fn;
    return true;
  });
  return found;
}

int FindForIndex(const char* name) { return Extension_FindFunction(name); }
int ArgCountForIndex(int id) { return Extension_GetArgCount(id); }

// The call service of compiled code, the bytecode machine and the
// interpreter: every road reaches a script-kind function's code.
void CallFromCode(int id, CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc, ScriptValue* args) {
  // This service returns nothing, so the success flag ends here; what remains of a failure is the
  // result and the last error text.
  Extension_CallFromCode(id, self, other, argc, args, result);
}

// A script file's function with code text: its code unit, compiled under
// "Extension.<package>.<function>"; a compile error is fatal.
bool PrepareScriptFunction(const CExtensionPackage& p, CExtensionFunction& fn) {
  // Functions can share an id. Emptying the slot first means it ends up with the code of the last
  // one prepared, or with none.
  s.codes[size_t(fn.id)].reset();
  if (fn.code.empty()) return true;
  auto code = std::make_unique<CCode>(CODE_PROGRAM, fn.code.c_str(), fn.name.c_str());
  // The text is used up here, so a second Extension_Prepare needs Extension_SetCode again before
  // it.
  fn.code.clear();
  char name[256];
  std::snprintf(name, sizeof name, "Extension.%s.%s", p.name.c_str(), fn.name.c_str());
  if (!CCode::Compile(code.get(), name)) {
    const std::string text =
        "COMPILATION ERROR in extension package " + p.name + "\n" + (Code_LastError ? Code_LastError : "");
    Code_Error_Show(text.c_str(), true);
    return false;
  }
  s.codes[size_t(fn.id)] = std::move(code);
  s.callKinds[size_t(fn.id)] = EXTENSION_CALL_SCRIPT;
  return true;
}

void DefineLibraryFunction(const std::string& folder, const CExtensionFile& file, const CExtensionFunction& fn) {
  int flags[EXTENSION_MAX_ARGS + 1] = {};
  for (int i = 0; i < EXTENSION_MAX_ARGS; ++i) flags[i] = fn.ArgKind(i) == EXTENSION_KIND_STRING ? 1 : 0;
  // Folder and file name are joined as they stand; no separator is added here.
  std::string path = folder + file.fileName;
  int index = DLL_Define(path.c_str(), fn.externalName.c_str(), fn.kind == EXTENSION_CONVENTION_CDECL ? 0 : 1,
                         fn.argCount, flags, fn.resultKind == EXTENSION_KIND_STRING);
  if (index < 0)
    dbg_csol.Output("Extension function %s (%s in %s) is not defined: its calls give 0\n", fn.name.c_str(),
                    fn.externalName.c_str(), path.c_str());
  // A failed definition is stored as -1 as well. DLL_Call answers that index with real 0, so a
  // missing library does not stop the preparation.
  s.definitions[size_t(fn.id)] = index;
  s.callKinds[size_t(fn.id)] = EXTENSION_CALL_LIBRARY;
}

// One walk of initialisation or finalisation.
bool RunFileFunctions(bool initialise) {
  // Finalisation walks in the same order as initialisation, not in reverse. The first failure ends
  // the walk, and later files are not run.
  for (const auto& p : s.packages) {
    if (!p) continue;
    for (const CExtensionFile& f : p->files) {
      const std::string& name = initialise ? f.initName : f.finalName;
      if (name.empty()) continue;
      // Serves the script as both self and other. Each file gets a new one, so variables set on it
      // do not reach the next file's function.
      auto* self = new CObjInstance(0, 0, 0, 0, false);
      ScriptValue result = Value_MakeUndefined();
      bool ok = true;
      int32_t script = Script_Find(name.c_str());
      // A script of that name takes precedence over a function of the package.
      if (script >= 0) {
        if (!Script_Perform(script, self, self, 0, &result, nullptr)) {
          Code_Error_Show(Code_LastError ? Code_LastError : name.c_str(), true);
          ok = false;
        }
      } else {
        // The search stays inside this package, unlike Extension_FindFunction, so a function of
        // the same name elsewhere is not run. The loops do not break; the !own test keeps the
        // first match.
        const CExtensionFunction* own = nullptr;
        for (const CExtensionFile& file : p->files)
          for (const CExtensionFunction& fn : file.functions)
            if (!own && fn.idValid && fn.name == name) own = &fn;
        if (own) {
          Extension_Call(own->id, 0, nullptr, &result);
        } else {
          char text[CODE_ERROR_TEXT_SIZE];
          std::snprintf(text, sizeof text, "Could not locate %s function %s",
                        initialise ? "initialization" : "finalization", name.c_str());
          Code_Error_Show(text, true);
          ok = false;
        }
      }
      // Also reached after a failure, so the result and the temporary instance are released before
      // the walk stops.
      ReleaseValue(&result);
      delete self;
      if (!ok) return false;
    }
  }
  return true;
}

}  // namespace

bool Extension_Load(const uint8_t* body, uint32_t /*size*/) {
  Extension_Free();
  uint32_t count = BodyU32(body, 0);
  // The body holds the count and then one offset per package. Those offsets are followed with the
  // DataFile readers, not relative to the body.
  s.packages.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = BodyU32(body, 4 + 4 * i);
    // The slot stays null instead of being removed, which keeps slot numbers equal to chunk
    // positions.
    if (!at) continue;
    auto p = std::make_unique<CExtensionPackage>();
    p->folderName = TextAt(DataFile_U32(at));
    p->name = TextAt(DataFile_U32(at + 4));
    p->className = TextAt(DataFile_U32(at + 8));
    uint32_t files = DataFile_U32(at + 12);
    p->files.resize(files);
    for (uint32_t f = 0; f < files; ++f)
      if (uint32_t file = DataFile_U32(at + 16 + 4 * f)) ReadFile(file, &p->files[f]);
    s.packages[i] = std::move(p);
  }
  // Both services read the shared state at the time of the call. They can stay installed after
  // Extension_Free and then find no function.
  Code_Function_SetExtensionLookup(FindForIndex, ArgCountForIndex);
  VM_SetExtensionCaller(CallFromCode);
  return true;
}

void Extension_Free() {
  // Destroys the packages and code units, which ends the pointers given out by Extension_Package
  // and Extension_GetFunctionName. Libraries loaded through DLL_Define are not unloaded by this.
  s = {};
}

// Sets the text on every match, not just the first, because packages may repeat a name. A null
// code counts as empty text, which compiles to nothing.
bool Extension_SetCode(const char* name, const char* code) {
  bool found = false;
  for (auto& p : s.packages) {
    if (!p) continue;
    for (CExtensionFile& f : p->files)
      for (CExtensionFunction& fn : f.functions)
        if (f.kind == EXTENSION_FILE_SCRIPT && name && fn.name == name) {
          fn.code = code ? code : "";
          found = true;
        }
  }
  return found;
}

bool Extension_Prepare() {
  for (auto& p : s.packages) {
    if (!p) continue;
    // Dropping comes before the id scan and the table building, so these functions take no part in
    // lookups and do not enlarge the tables.
    if (p->folderName == DROPPED_FOLDER) {
      p.reset();
      continue;
    }
    for (const CExtensionFile& f : p->files)
      for (const CExtensionConstant& c : f.constants) Code_Constant_Define(c.name.c_str(), c.value.c_str());
  }
  // Starting at 0 gives the tables one entry even without functions. With ids 3 and 7 they get
  // eight entries, 0 to 7.
  int32_t maxId = 0;
  EachFunction([&](const CExtensionPackage&, const CExtensionFile&, const CExtensionFunction& fn) {
    if (fn.id > maxId) maxId = fn.id;
    return false;
  });
  s.definitions.assign(size_t(maxId) + 1, -1);
  // Library kind with definition -1 is the starting state. With only ids 3 and 7 in use, a call of
  // id 5 reaches DLL_Call with -1 and gives real 0.
  s.callKinds.assign(size_t(maxId) + 1, EXTENSION_CALL_LIBRARY);
  s.argCounts.clear();
  // Extension_GetArgCount answers from s.argCounts as soon as that is not empty. The counts are
  // therefore collected in a local vector while the member is clear; filled in place, the table
  // would be read back before it had its values.
  std::vector<int32_t> counts(size_t(maxId) + 1, FUNCTION_NO_ARGC);
  for (int32_t id = 0; id <= maxId; ++id) counts[size_t(id)] = Extension_GetArgCount(id);
  s.argCounts = std::move(counts);
  s.codes.clear();
  s.codes.resize(size_t(maxId) + 1);
  const std::string folder = GetGameFileFolder();
  for (auto& p : s.packages) {
    if (!p) continue;
    for (CExtensionFile& f : p->files)
      for (CExtensionFunction& fn : f.functions) {
        // The tables have no entry for a refused id, so indexing with it would go out of bounds.
        if (!fn.idValid) continue;
        if (f.kind == EXTENSION_FILE_LIBRARY) {
          DefineLibraryFunction(folder, f, fn);
        } else if (f.kind == EXTENSION_FILE_SCRIPT) {
          // The data file carries no code text; without one (given before
          // this step) the function keeps call kind 0 and gives 0.
          if (!PrepareScriptFunction(*p, fn)) return false;
        } else if (f.kind == EXTENSION_FILE_OTHER) {
          fn.code.clear();
          s.callKinds[size_t(fn.id)] = EXTENSION_CALL_NONE;
        }
      }
  }
  return true;
}

bool Extension_Initialise() { return RunFileFunctions(true); }
bool Extension_Finalise() { return RunFileFunctions(false); }

int32_t Extension_FindFunction(const char* name) {
  // Comparing a std::string with a null pointer is undefined, so null is answered first.
  if (!name) return -1;
  int32_t id = -1;
  EachFunction([&](const CExtensionPackage&, const CExtensionFile&, const CExtensionFunction& fn) {
    if (fn.name != name) return false;
    id = fn.id;
    return true;
  });
  return id;
}

const char* Extension_GetFunctionName(int32_t id) {
  const CExtensionFunction* fn = FunctionById(id);
  return fn ? fn->name.c_str() : nullptr;
}

int32_t Extension_GetArgCount(int32_t id) {
  // Before the preparation step the packages are walked; afterwards the table answers. Both ways
  // an unknown id gives FUNCTION_NO_ARGC.
  if (!s.argCounts.empty()) return id >= 0 && size_t(id) < s.argCounts.size() ? s.argCounts[size_t(id)] : FUNCTION_NO_ARGC;
  int32_t count = FUNCTION_NO_ARGC;
  EachFunction([&](const CExtensionPackage&, const CExtensionFile&, const CExtensionFunction& fn) {
    if (fn.id != id) return false;
    count = fn.argCount;
    return true;
  });
  return count;
}

bool Extension_Call(int32_t id, int argc, const ScriptValue* args, ScriptValue* result) {
  if (id < 0 || size_t(id) >= s.callKinds.size()) return false;
  switch (s.callKinds[size_t(id)]) {
    case EXTENSION_CALL_LIBRARY:
      DLL_Call(s.definitions[size_t(id)], argc, args, result);
      return true;
    case EXTENSION_CALL_NONE:
      return true;
    // Script-kind functions end here, because running their code takes a self and other that this
    // call does not have. Extension_CallFromCode handles them.
    default:
      return false;
  }
}

bool Extension_CallById(int32_t index, int argc, const ScriptValue* args, ScriptValue* result) {
  // Index 500007 becomes id 7. An index below the base becomes a negative id, which Extension_Call
  // refuses.
  return Extension_Call(index - FUNCTION_EXTENSION_BASE, argc, args, result);
}

bool Extension_CallFromCode(int32_t id, CObjInstance* self, CObjInstance* other, int argc, const ScriptValue* args,
                            ScriptValue* result) {
  if (id < 0 || size_t(id) >= s.callKinds.size()) return false;
  if (s.callKinds[size_t(id)] != EXTENSION_CALL_SCRIPT) return Extension_Call(id, argc, args, result);
  CCode* code = s.codes[size_t(id)].get();
  if (!code) return false;
  // The callee sees its arguments in the global slots; the caller's come back.
  ScriptArgumentsScope slots(args, argc);
  const bool ok = Code_Execute_Result(self, other, code, result);
  if (!ok) {
    // Name and error text may both be null and are replaced by empty strings below.
    const char* name = Extension_GetFunctionName(id);
    const std::string text = std::string("In extension function ") + (name ? name : "") + ": \n" +
                             (Code_LastError ? Code_LastError : "");
    Value_Error_SetLast(text.c_str());
  }
  return ok;
}

// Gives -1 while the tables are empty, so a loop from 0 up to this id does not run.
int32_t Extension_MaxId() { return s.callKinds.empty() ? -1 : int32_t(s.callKinds.size()) - 1; }
int32_t Extension_CallKind(int32_t id) {
  return id >= 0 && size_t(id) < s.callKinds.size() ? s.callKinds[size_t(id)] : -1;
}
int32_t Extension_Definition(int32_t id) {
  return id >= 0 && size_t(id) < s.definitions.size() ? s.definitions[size_t(id)] : -1;
}
int32_t Extension_PackageCount() { return int32_t(s.packages.size()); }
const CExtensionPackage* Extension_Package(int32_t slot) {
  return slot >= 0 && size_t(slot) < s.packages.size() ? s.packages[size_t(slot)].get() : nullptr;
}
