/*
 * Pairs the game's compiled functions and the names they use with the loaded data file. Link_Bind
 * runs after the chunks are loaded: it compares slot layouts, binds slots to variable ids, hands
 * each code entry its compiled function, then fills the name records of the table and its shared
 * table. Problems are logged and added up rather than ending the work, so one run shows them
 * together; Run_DoTheWork refuses to start the game unless the sum is zero. Function and variable
 * lookups go through a replaceable resolver.
 */
#include <cstring>
#include <map>
#include <string>

#include "Code/Code_Function.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"
#include "Platform/Console.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Run/Run_Link.h"
#include "Script/Script_Main.h"

AreaState<RunLinkCounts, "Run"> Run_LinkCounts;

// The table is built on the first call, so registrars that run during static initialisation in
// other source files can add to it whatever their order.
LinkTable& Game_LinkTable() {
  static LinkTable table;
  return table;
}

const char* Link_EventWord(int type) {
  static const char* const words[LINK_EVENT_TYPES] = {"Create", "Destroy", "Alarm",    "Step",
                                                      "Collision", "Keyboard", "Mouse", "Other",
                                                      "Draw",   "KeyPress", "KeyRelease", "Reserved"};
  // The position in the array is the event type number: type 3 gives "Step", and 12 or -1 gives
  // null.
  return type >= 0 && type < LINK_EVENT_TYPES ? words[type] : nullptr;
}

// What a function index names.
static const char* FunctionKind(int index) {
  // The higher range is tested first; an extension index would also pass the script test below.
  if (index >= FUNCTION_EXTENSION_BASE) return "an extension function";
  if (index >= FUNCTION_SCRIPT_BASE) return "a script";
  return "a built-in function";
}

// A name not yet known is added to the variable table, so a lookup here can change that table.
static int FindVariable(const char* name) { return Code_Variable_FindOrAdd(name); }
namespace {
struct State {
  LinkResolver resolver = {Code_Function_Find, FindVariable};
};
State s;
}  // namespace
void Link_SetResolver(LinkResolver resolver) { s.resolver = resolver; }
// Assigning a fresh State brings back the finders named in its member initialiser.
void Link_ResetResolver() { s = {}; }

// Compares the data file's slot names (VARI) with the code's.
static int BindSlots(const GameLink* link) {
  int problems = 0;
  const DataChunk* vari = DataFile_Image().Find(datafile::TAG_VARI);
  uint32_t globals = vari ? DataFile_U32(vari->body + datafile::VARI_GLOBALS) : 0;
  uint32_t instances = vari ? DataFile_U32(vari->body + datafile::VARI_INSTANCES) : 0;
  int32_t codeGlobals = link ? link->globalSlotCount : 0, codeInstances = link ? link->instanceSlotCount : 0;
  // With no link but slots in the data file the comparison goes on, and the code's count of 0 is
  // reported as a mismatch.
  if (!link && !globals && !instances) return 0;
  struct Side {
    const char* what;
    uint32_t dataCount;
    int32_t codeCount;
    const char* const* names;
    uint32_t firstName;
  } sides[2] = {{"global", globals, codeGlobals, link ? link->globalSlotNames : nullptr, 0},
                {"instance", instances, codeInstances, link ? link->instanceSlotNames : nullptr, globals}};
  // Inside this loop s is the side being compared and hides the resolver state of the same name.
  for (const Side& s : sides) {
    // Compared in 64 bits so that a negative code count can't turn into a large unsigned number
    // and match.
    if (int64_t(s.dataCount) != s.codeCount) {
      dbg_csol.Output("Link: the data file has %u %s slots, the compiled code %d\n", s.dataCount, s.what, s.codeCount);
      problems++;
      continue;
    }
    for (uint32_t i = 0; i < s.dataCount && s.names; i++) {
      // The chunk lists the global names first, then the instance names. With 3 globals, instance
      // slot 1 is entry 3 + 1 = 4, 16 bytes into the list.
      const char* dataName = DataFile_Text(DataFile_U32(vari->body + datafile::VARI_NAMES + 4 * (s.firstName + i)));
      if (!s.names[i] || std::strcmp(dataName, s.names[i]) != 0) {
        dbg_csol.Output("Link: %s slot %u is \"%s\" in the data file but \"%s\" in the compiled code\n", s.what, i,
                        dataName, s.names[i] ? s.names[i] : "");
        problems++;
      }
    }
  }
  return problems;
}

// Fills a table's name records with their function indices, script
// indices and variable ids; returns the names it cannot bind.
static int BindNames(LinkTable* table) {
  int problems = 0;
  for (LinkName* n = table->functions; n; n = n->next) {
    int index = -1;
    bool wantsExtension = (n->flags & LINK_EXTENSION_FUNCTION) != 0;
    const char* wanted = wantsExtension ? "an extension function" : "a built-in function";
    if (!s.resolver.findFunction(n->name, &index) || index < 0) {
      dbg_csol.Output("Link: unknown %s %s\n", wantsExtension ? "extension function" : "function", n->name);
      problems++;
    } else if (wantsExtension != (index >= FUNCTION_EXTENSION_BASE) ||
               (!wantsExtension && index >= FUNCTION_SCRIPT_BASE)) {
      dbg_csol.Output("Link: %s is used as %s but names %s\n", n->name, wanted, FunctionKind(index));
      problems++;
      // A name of the wrong kind stays unbound, so the record never carries an index of another
      // kind.
      index = -1;
    }
    n->value = index;
  }
  for (LinkName* n = table->scripts; n; n = n->next) {
    n->value = Script_Find(n->name);
    if (n->value < 0) {
      dbg_csol.Output("Link: unknown script %s\n", n->name);
      problems++;
    }
  }
  for (LinkName* n = table->variables; n; n = n->next) {
    n->value = s.resolver.findVariable(n->name);
    bool builtin = n->value >= 0 && n->value < VARIABLE_BUILTIN_LIMIT;
    if (n->value < 0 || ((n->flags & LINK_BUILTIN_VARIABLE) && !builtin)) {
      dbg_csol.Output("Link: unknown %svariable %s\n", (n->flags & LINK_BUILTIN_VARIABLE) ? "built-in " : "", n->name);
      problems++;
    }
  }
  return problems;
}

int Link_Bind(const GameLink* link) {
  int problems = BindSlots(link);
  VX_OWN(Run_LinkCounts).globalSlots = link ? link->globalSlotCount : 0;
  VX_OWN(Run_LinkCounts).instanceSlots = link ? link->instanceSlotCount : 0;
  // The slots get their variables: a read or write by name reaches the slot.
  Variable_Global_InitSlots(Link_GlobalSlotCount);
  Variable_Instance_SetSlotCount(Link_InstanceSlotCount);
  // A slot named like a built-in variable would hold a value that reads by
  // name never reach (they reach the built-in): refused.
  if (!problems && link) {
    // Reached only when the slot layouts agree, so slot i means the same variable in the data file
    // and in the code. Pass 0 binds globals, pass 1 instance slots.
    for (int pass = 0; pass < 2; pass++) {
      const char* const* names = pass == 0 ? link->globalSlotNames : link->instanceSlotNames;
      int32_t count = pass == 0 ? Link_GlobalSlotCount : Link_InstanceSlotCount;
      for (int32_t i = 0; names && i < count; i++) {
        if (!names[i]) continue;
        int32_t id = s.resolver.findVariable(names[i]);
        if (id >= 0 && id < VARIABLE_BUILTIN_LIMIT) {
          dbg_csol.Output("Link: %s slot %d \"%s\" is a built-in variable\n", pass == 0 ? "global" : "instance", i,
                          names[i]);
          problems++;
        } else if (pass == 0) {
          Variable_Global_BindSlot(i, id);
        } else {
          Variable_Instance_BindSlot(i, id);
        }
      }
    }
  }
  LinkTable* table = link ? link->table : nullptr;

  // Registrars add at the head of the list and emplace keeps the first node met, so of two
  // functions with one name the later registered one stays.
  std::map<std::string, NativeFunction*> natives;
  std::map<std::string, bool> used;
  if (table)
    for (NativeFunction* f = table->natives; f; f = f->next)
      if (!natives.emplace(f->name, f).second) {
        dbg_csol.Output("Link: compiled function %s is entered twice\n", f->name);
        problems++;
      }

  for (CCode* c = Code_List; c; c = c->m_next) {
    std::string name = std::string("cvx_") + (c->m_name ? c->m_name : "");
    auto it = natives.find(name);
    // The entry's name decides the kind: "Script_foo" looks for "cvx_Script_foo" and needs a
    // script, while other names need an event.
    bool wantsScript = c->m_name && std::strncmp(c->m_name, "Script_", 7) == 0;
    if (it != natives.end()) {
      used[name] = true;
      if (wantsScript != (it->second->kind == NATIVE_SCRIPT)) {
        dbg_csol.Output("Link: %s is compiled as %s but code entry %d needs %s\n", name.c_str(),
                        it->second->kind == NATIVE_SCRIPT ? "a script" : "an event",
                        c->m_index, wantsScript ? "a script" : "an event");
        problems++;
        // The entry gets no function, but its name is already marked used, so the loop over
        // unmatched functions doesn't count it again.
        continue;
      }
      c->m_nativeEvent = it->second->event;
      c->m_nativeScript = it->second->script;
    } else if (!c->m_source) {
      dbg_csol.Output("Link: code entry %d has no source and no compiled function %s\n", c->m_index, name.c_str());
      problems++;
    }
    // A unit with source and no compiled function is compiled at load and
    // runs on the bytecode machine (or the tree interpreter with -oldexec).
  }
  for (auto& [name, f] : natives)
    if (!used.count(name)) {
      dbg_csol.Output("Link: compiled function %s matches no code entry of the data file\n", name.c_str());
      problems++;
    }
  if (!table) return problems;
  problems += BindNames(table);
  // A table that shares itself isn't bound twice, which would double its problem count. Only one
  // level is followed.
  if (table->shared && table->shared != table) problems += BindNames(table->shared);
  return problems;
}
