#pragma once
// The link record between the runner and the game's compiled scripts, and
// the compiled-script ABI.
//
// Every compiled function is defined through one of the CVX_ macros below,
// which also enters it in a pairing table under its name, so the table can
// never drift from the code. Names follow one scheme, the same one the data
// file's code entries use (without the "cvx_" prefix):
//   cvx_Script_<script>
//   cvx_Object_<object>_<Event>_<number>   (Event: see Link_EventWord)
//   cvx_Room_<room>_Create
//   cvx_RoomCC_<room>_<n>_Create           (creation code of instance n)
// Compiled code refers to built-in functions, scripts and variables by name
// through VX_USE_* records; binding at load writes each record's index or id
// and reports every name it cannot bind.
#include <cstdint>

#include "Code/Code_Native.h"  // EventFunction, ScriptFunction

enum NativeKind : uint8_t { NATIVE_EVENT = 1, NATIVE_SCRIPT = 2 };

struct NativeFunction {
  const char* name;
  NativeKind kind;
  EventFunction event;
  ScriptFunction script;
  NativeFunction* next;
};

enum LinkNameFlags : uint8_t {
  LINK_BUILTIN_VARIABLE = 1,   // the name must be a built-in variable
  LINK_EXTENSION_FUNCTION = 2,  // the name must be an extension function
};

// One name the compiled code uses; value is -1 until bound. It reads as its
// value wherever the layer takes an index or id: Builtin(self, other,
// vxf_clamp, ...), Var(*self, vxv_x).
struct LinkName {
  const char* name;
  int32_t value;
  uint8_t flags;
  LinkName* next;
  operator int32_t() const { return value; }  // NOLINT
};

// The generated record of one built-in function: a LinkName that carries the
// fewest and the most arguments a call may pass (Max -1: any number), so
// that Builtin() (Code/Code_Compiled.h) refuses another count at compile time.
template <int Min, int Max>
struct BuiltinLinkName : LinkName {
  static constexpr int kArgcMin = Min;
  static constexpr int kArgcMax = Max;
};

// The pairing table of one program: its compiled functions and name records.
struct LinkTable {
  NativeFunction* natives = nullptr;
  LinkName* functions = nullptr;  // built-in (or extension, script) function names -> function index
  LinkName* scripts = nullptr;    // script names -> script index
  LinkName* variables = nullptr;  // variable names -> variable id
  // Name records bound together with this table's: the generated records of
  // every built-in (Game_BuiltinNames), which many tables share.
  LinkTable* shared = nullptr;
};

// The game's own table, which the CVX_ and VX_USE_ macros fill by default.
LinkTable& Game_LinkTable();

struct LinkRegistrar {
  LinkRegistrar(LinkTable& t, NativeFunction* f) {
    f->next = t.natives;
    t.natives = f;
  }
  LinkRegistrar(LinkName** list, LinkName* n) {
    n->next = *list;
    *list = n;
  }
};

// What the compiled scripts hand to the loader.
struct GameLink {
  const uint8_t* data;  // the data file inside the executable (null: read a file)
  uint64_t dataSize;
  int32_t globalSlotCount;
  int32_t instanceSlotCount;
  const char* const* globalSlotNames;    // the slot numbering the data file's VARI chunk must match
  const char* const* instanceSlotNames;
  LinkTable* table;
};

// The word of each event type in compiled-function names: Create, Destroy,
// Alarm, Step, Collision, Keyboard, Mouse, Other, Draw, KeyPress, KeyRelease,
// and Reserved for type 11; null outside 0..11.
const char* Link_EventWord(int type);
constexpr int LINK_EVENT_TYPES = 12;

// How names are looked up when binding: the runtime core's function finder
// and variable table. Tests may put their own in.
struct LinkResolver {
  bool (*findFunction)(const char* name, int* index);
  int (*findVariable)(const char* name);
};
void Link_SetResolver(LinkResolver resolver);
void Link_ResetResolver();  // back to the core's

#define VX_LINK_CAT2(a, b) a##b
#define VX_LINK_CAT(a, b) VX_LINK_CAT2(a, b)

// Defines a compiled function and enters it in a table.
#define CVX_DEFINE_EVENT_IN(table, fname)                                                                   \
  void fname(CObjInstance** self, CObjInstance** other);                                                   \
  static NativeFunction VX_LINK_CAT(fname, _node){#fname, NATIVE_EVENT, &fname, nullptr, nullptr};         \
  static LinkRegistrar VX_LINK_CAT(fname, _reg)((table), &VX_LINK_CAT(fname, _node));                     \
  void fname([[maybe_unused]] CObjInstance** self, [[maybe_unused]] CObjInstance** other)

#define CVX_EVENT_IN(table, object, event, number) \
  CVX_DEFINE_EVENT_IN(table, cvx_Object_##object##_##event##_##number)
#define CVX_ROOM_CREATE_IN(table, room) CVX_DEFINE_EVENT_IN(table, cvx_Room_##room##_Create)
#define CVX_ROOMCC_CREATE_IN(table, room, n) CVX_DEFINE_EVENT_IN(table, cvx_RoomCC_##room##_##n##_Create)
#define CVX_SCRIPT_IN(table, script)                                                                          \
  ScriptValue* cvx_Script_##script(CObjInstance** self, CObjInstance** other, ScriptValue* res, int argc,    \
                                   ScriptValue** args);                                                      \
  static NativeFunction cvx_Script_##script##_node{"cvx_Script_" #script, NATIVE_SCRIPT, nullptr,            \
                                                   &cvx_Script_##script, nullptr};                           \
  static LinkRegistrar cvx_Script_##script##_reg((table), &cvx_Script_##script##_node);                     \
  ScriptValue* cvx_Script_##script([[maybe_unused]] CObjInstance** self, [[maybe_unused]] CObjInstance** other, \
                                   [[maybe_unused]] ScriptValue* res, [[maybe_unused]] int argc,             \
                                   [[maybe_unused]] ScriptValue** args)

// The game's functions: CVX_EVENT(objPlayer, Create, 0) { ... }
#define CVX_EVENT(object, event, number) CVX_EVENT_IN(Game_LinkTable(), object, event, number)
#define CVX_ROOM_CREATE(room) CVX_ROOM_CREATE_IN(Game_LinkTable(), room)
#define CVX_ROOMCC_CREATE(room, n) CVX_ROOMCC_CREATE_IN(Game_LinkTable(), room, n)
#define CVX_SCRIPT(script) CVX_SCRIPT_IN(Game_LinkTable(), script)

// Name records, at namespace scope: VX_USE_FUNCTION(show_debug_message)
// gives vxf_show_debug_message.value, the bound function index; a built-in
// name must bind to a built-in, VX_USE_EXTENSION(name) (vxe_name) to an
// extension function, VX_USE_SCRIPT (vxs_) to a script.
#define VX_USE_FUNCTION_IN(table, fn)                \
  static LinkName vxf_##fn{#fn, -1, 0, nullptr}; \
  static LinkRegistrar vxf_##fn##_reg(&(table).functions, &vxf_##fn)
#define VX_USE_SCRIPT_IN(table, script)                    \
  static LinkName vxs_##script{#script, -1, 0, nullptr}; \
  static LinkRegistrar vxs_##script##_reg(&(table).scripts, &vxs_##script)
#define VX_USE_EXTENSION_IN(table, fn)                                     \
  static LinkName vxe_##fn{#fn, -1, LINK_EXTENSION_FUNCTION, nullptr}; \
  static LinkRegistrar vxe_##fn##_reg(&(table).functions, &vxe_##fn)
#define VX_USE_VARIABLE_IN(table, var)                \
  static LinkName vxv_##var{#var, -1, 0, nullptr}; \
  static LinkRegistrar vxv_##var##_reg(&(table).variables, &vxv_##var)
#define VX_USE_BUILTIN_VARIABLE_IN(table, var)                            \
  static LinkName vxv_##var{#var, -1, LINK_BUILTIN_VARIABLE, nullptr}; \
  static LinkRegistrar vxv_##var##_reg(&(table).variables, &vxv_##var)
#define VX_USE_FUNCTION(fn) VX_USE_FUNCTION_IN(Game_LinkTable(), fn)
#define VX_USE_EXTENSION(fn) VX_USE_EXTENSION_IN(Game_LinkTable(), fn)
#define VX_USE_SCRIPT(script) VX_USE_SCRIPT_IN(Game_LinkTable(), script)
#define VX_USE_VARIABLE(var) VX_USE_VARIABLE_IN(Game_LinkTable(), var)
#define VX_USE_BUILTIN_VARIABLE(var) VX_USE_BUILTIN_VARIABLE_IN(Game_LinkTable(), var)
