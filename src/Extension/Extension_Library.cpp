/*
 * Loads native libraries and calls their functions with script values. DLL_Define resolves the
 * file, finds the entry point, prepares a call frame and returns an index; DLL_Call converts the
 * arguments and calls through that index. Definitions with the same resolved path share one open
 * module, so closing it has to clear the pointer in each record that holds it. Records stay in the
 * list after DLL_Free, which keeps indices stable until DLL_FreeAll empties it.
 */
#include "Extension/Extension_Library.h"

#include <ffi.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "IO/IO_Async.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Platform_Library.h"
#include "Session/Session_CommandLine.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// One callable entry point, filled in by DLL_Define. A null module means the library was closed,
// and address must not be used then.
struct DLLDefinition {
  std::string path;  // the resolved path, the key of sharing and freeing
  void* module = nullptr;
  std::string entry;
  void* address = nullptr;
  bool decorated = false;
  int argc = 0;
  bool argString[DLL_MAX_ARGS] = {};
  bool resultString = false;
  bool realsOnly = false;  // every argument and the result a real
  // The call frame libffi built for this shape; it points at types.
  ffi_cif cif;
  // libffi keeps a pointer to this array instead of copying it, so it has to live as long as cif
  // does.
  ffi_type* types[DLL_MAX_ARGS];
};

// Records never move: a cif points into its own record.
struct State {
  std::vector<std::unique_ptr<DLLDefinition>> definitions;
};
State s;

// Only ASCII capitals are folded, so "x.DLL" counts too and Spellings gives "x.so", then "x.DLL".
bool EndsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".dll";
}

// The names to look for, in order: "x.so" before "x.dll".
std::vector<std::string> Spellings(const std::string& name) {
  if (!EndsWithDll(name)) return {name};
  return {name.substr(0, name.size() - 4) + ".so", name};
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The save area first, then beside the game, then the name as given. A
// full path names its file wherever it lies (asking the save resolver about
// it would only log a refusal).
std::string ResolveLibrary(const std::string& name) {
  std::vector<std::string> names = Spellings(name);
  // The name must not be empty, which DLL_Define checks before it gets here.
  if (name[0] == '/') {
    for (const std::string& n : names)
      if (IsFile(n)) return n;
    return names.front();
  }
  char path[LOADSAVE_PATH_SIZE];
  // Both spellings are tried in one place before the next place is searched: "x.dll" in the save
  // area wins over "x.so" beside the game.
  for (const std::string& n : names)
    if (LoadSave_SaveFileExists(n.c_str()) && LoadSave_SavePath(path, sizeof path, n.c_str())) return path;
  for (const std::string& n : names)
    if (LoadSave_BundleFileExists(n.c_str()) && LoadSave_BundlePath(path, sizeof path, n.c_str())) return path;
  for (const std::string& n : names)
    if (IsFile(n)) return n;
  return names.front();  // left to the loader's own search
}

// Searches newest first. After a library is freed and defined again, the older records with its
// path hold null while the newest holds the open module. A null result makes DLL_Define open the
// file.
void* SharedModule(const std::string& path) {
  for (size_t i = s.definitions.size(); i-- > 0;)
    if (s.definitions[i]->path == path) return s.definitions[i]->module;
  return nullptr;
}

// The services a library may ask for at definition time, in this order.
using RegisterCallbacksEntry = void (*)(void*, void*, void*, void*);
// The library receives these as untyped pointers, so their order and signatures are a binary
// contract with it.
void HandOverCallbacks(void* address) {
  reinterpret_cast<RegisterCallbacksEntry>(address)(
      reinterpret_cast<void*>(&Async_CreateEventWithMap), reinterpret_cast<void*>(&DsMap_CreateWithValues),
      reinterpret_cast<void*>(&Extension_DsMapAddDouble), reinterpret_cast<void*>(&Extension_DsMapAddString));
}

// Strings and other kinds count as 0, and 64-bit integers beyond 2^53 lose their low digits.
double NumberOf(const ScriptValue& v) {
  switch (v.Kind()) {
    case VALUE_REAL: return v.real;
    case VALUE_INT32: return double(v.v32);
    case VALUE_INT64: return double(v.v64);
    default: return 0.0;
  }
}

// The pointer is borrowed from the value, which has to outlive the call; anything but a string
// passes as empty text.
const char* TextOf(const ScriptValue& v) { return v.Kind() == VALUE_STRING && v.str ? v.str : ""; }

}  // namespace

// Returns the new definition's index, or -1 after logging the reason. A flag of 1 marks a string
// argument; other flags, or a null array, mean reals. Nothing is added to the list until every
// step has succeeded.
int DLL_Define(const char* library, const char* entry, int /*convention*/, int argc, const int* stringFlags,
               bool resultString) {
  if (argc < 0 || argc > DLL_MAX_ARGS) {
    dbg_csol.Output("External function %s: %d arguments (at most %d)\n", entry ? entry : "", argc, DLL_MAX_ARGS);
    return -1;
  }
  bool anyString = false;
  for (int i = 0; stringFlags && i < argc; ++i) anyString |= stringFlags[i] == 1;
  if (argc > DLL_MAX_MIXED_ARGS && anyString) {
    dbg_csol.Output("External function %s: string arguments with more than %d arguments\n", entry ? entry : "",
                    DLL_MAX_MIXED_ARGS);
    return -1;
  }
  if (!library || !*library || !entry || !*entry) {
    dbg_csol.Output("External function without a library or entry name\n");
    return -1;
  }
  auto def = std::make_unique<DLLDefinition>();
  def->path = ResolveLibrary(library);
  def->entry = entry;
  def->module = SharedModule(def->path);
  bool loadedHere = false;
  if (!def->module) {
    std::string error;
    def->module = Library_Open(def->path.c_str(), &error);
    if (!def->module) {
      dbg_csol.Output("External library %s cannot be loaded: %s\n", def->path.c_str(), error.c_str());
      return -1;
    }
    loadedHere = true;
  }
  int bytes = 0;
  for (int i = 0; i < argc; ++i) {
    def->argString[i] = stringFlags && stringFlags[i] == 1;
    // Counts argument bytes as 32-bit stdcall does, with 4 for a pointer and 8 for a double. The
    // plain name is tried first; for "f" with a string and a real the second try is "_f@12".
    bytes += def->argString[i] ? 4 : 8;
  }
  def->address = Library_Find(def->module, entry);
  if (!def->address) {
    char decorated[1100];
    std::snprintf(decorated, sizeof decorated, "_%s@%d", entry, bytes);
    def->address = Library_Find(def->module, decorated);
    def->decorated = true;
  }
  if (!def->address) {
    dbg_csol.Output("External function %s is not in %s\n", entry, def->path.c_str());
    // A module that was already shared stays open, because earlier definitions still call into it.
    if (loadedHere) Library_Close(def->module);
    return -1;
  }
  def->argc = argc;
  def->resultString = resultString;
  def->realsOnly = !resultString && !anyString;
  for (int i = 0; i < argc; ++i) def->types[i] = def->argString[i] ? &ffi_type_pointer : &ffi_type_double;
  if (ffi_prep_cif(&def->cif, FFI_DEFAULT_ABI, unsigned(argc), resultString ? &ffi_type_pointer : &ffi_type_double,
                   def->types) != FFI_OK) {
    dbg_csol.Output("External function %s: no call frame for its arguments\n", entry);
    if (loadedHere) Library_Close(def->module);
    return -1;
  }
  // Taken out now, since def is null once it has been moved into the list.
  void* address = def->address;
  s.definitions.push_back(std::move(def));
  // Any entry whose name contains this text is called at once, during its definition, with the
  // four services.
  if (std::strstr(entry, "RegisterCallbacks")) HandOverCallbacks(address);
  return int(s.definitions.size() - 1);
}

// The result becomes 0 first, so a bad index, a wrong argument count, a closed library or disabled
// externals all yield 0. As it is overwritten before the arguments are read, result must not be
// one of them.
void DLL_Call(int index, int argc, const ScriptValue* args, ScriptValue* result) {
  Value_SetReal(result, 0);
  if (index < 0 || size_t(index) >= s.definitions.size()) return;
  const DLLDefinition& def = *s.definitions[size_t(index)];
  if (argc != def.argc || !def.module || Run_Args.externalsOff) return;
  double reals[DLL_MAX_ARGS];
  const char* texts[DLL_MAX_ARGS];
  void* values[DLL_MAX_ARGS];
  for (int i = 0; i < argc; ++i) {
    if (def.argString[i]) {
      texts[i] = TextOf(args[i]);
      // libffi takes the address of each argument, so a string needs a pointer to its char
      // pointer, held in texts until the call returns.
      values[i] = &texts[i];
    } else {
      reals[i] = NumberOf(args[i]);
      values[i] = &reals[i];
    }
  }
  // The common shapes of reals are called directly, in the same convention
  // as the frame libffi would build: a game that reads its files a byte a
  // call spends its time there.
  if (def.realsOnly && argc <= 3) {
    using R0 = double (*)();
    using R1 = double (*)(double);
    using R2 = double (*)(double, double);
    using R3 = double (*)(double, double, double);
    double real = 0;
    switch (argc) {
      case 0: real = reinterpret_cast<R0>(def.address)(); break;
      case 1: real = reinterpret_cast<R1>(def.address)(reals[0]); break;
      case 2: real = reinterpret_cast<R2>(def.address)(reals[0], reals[1]); break;
      default: real = reinterpret_cast<R3>(def.address)(reals[0], reals[1], reals[2]); break;
    }
    Value_SetReal(result, real);
    return;
  }
  auto fn = reinterpret_cast<void (*)()>(def.address);
  ffi_cif* cif = const_cast<ffi_cif*>(&def.cif);
  if (def.resultString) {
    // libffi widens a result to at least a machine word.
    ffi_arg text = 0;
    ffi_call(cif, fn, &text, values);
    Value_SetString(result, reinterpret_cast<const char*>(text));
  } else {
    double real = 0;
    ffi_call(cif, fn, &real, values);
    Value_SetReal(result, real);
  }
}

void DLL_Free(const char* library) {
  if (!library) return;
  std::vector<std::string> names = Spellings(library);
  void* freed = nullptr;
  for (auto& d : s.definitions) {
    bool match = false;
    for (const std::string& n : names) match |= d->path == n;
    if (!match) continue;
    if (d->module && !freed) {
      freed = d->module;
      Library_Close(d->module);
    }
    // The record itself stays, so later indices do not shift; DLL_Call sees the null module and
    // returns 0.
    d->module = nullptr;
  }
}

int DLL_Count() { return int(s.definitions.size()); }

const char* DLL_LibraryPath(int index) {
  return index >= 0 && size_t(index) < s.definitions.size() ? s.definitions[size_t(index)]->path.c_str() : nullptr;
}

bool DLL_IsLoaded(int index) {
  return index >= 0 && size_t(index) < s.definitions.size() && s.definitions[size_t(index)]->module;
}

// Each module is closed once: its pointer is cleared in all records sharing it before the close,
// and the loop then skips them.
void DLL_FreeAll() {
  for (auto& d : s.definitions) {
    void* module = d->module;
    if (!module) continue;
    for (auto& other : s.definitions)
      if (other->module == module) other->module = nullptr;
    Library_Close(module);
  }
  // Earlier indices are void from here on, and the next definition gets index 0 again.
  s = {};
}
