#pragma once
// Code records: every unit of executable code of the game. A unit is bound
// to a compiled native function, or carries source text for the compiler
// (and later its bytecode), or is a constant. Units made from the data
// file's CODE chunk sit in the code table by index and on one list, newest
// first; Code_Execute is the single entry that runs any of them.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Code/Code_Native.h"
#include "Platform/Platform_AreaState.h"

struct CodeNode;  // the compiler's tree (built with the compiler)
struct VMBuffer;  // bytecode and debug information (built with the machine)

enum CodeKind : int32_t { CODE_PROGRAM = 1, CODE_EXPRESSION = 2, CODE_CONSTANT = 3 };

struct CCode {
 public:
  CCode(CodeKind kind, const char* source, const char* name);
  ~CCode();
  // The source text, or null when the unit has none.
  static const char* GetText(const CCode* code) { return code ? code->m_source : nullptr; }
  // Compiles the unit's source text into its code tree under the given name
  // (Code_Phase_Compile.cpp). False after a compile error, whose text is the
  // pending error text.
  static bool Compile(CCode* code, const char* name);

  CodeKind m_kind;
  char* m_source;          // owned; null when compiled ahead of time only
  CodeNode* m_root;        // the compiled tree, null until compiled
  ScriptValue m_value;     // the value of a constant unit
  bool m_compiled;
  bool m_compileFailed;    // its compile error was reported: running it does nothing
  VMBuffer* m_bytecode;    // null when none
  VMBuffer* m_debugInfo;
  char* m_name;            // owned
  int32_t m_index;         // the code index (also the profiler's id)
  CCode* m_next;           // the next older unit
  // The compiled native function bound at load (at most one is set).
  EventFunction m_nativeEvent;
  ScriptFunction m_nativeScript;
};

// The list of all units made from the data file, newest first, and the table.
struct CodeUnits {
  CCode* list = nullptr;
  int32_t count = 0;
  CCode** table = nullptr;  // count units by code index
  bool operator==(const CodeUnits&) const = default;
};
extern AreaState<CodeUnits, "Code"> Code_Units;
inline constexpr CCode* const& Code_List = Code_Units->list;
inline constexpr const int32_t& Code_Count = Code_Units->count;
// Makes list the list of units and answers the one it replaces (a unit
// compiled on its own put in front, and the list given back afterwards).
CCode* Code_ReplaceList(CCode* list);

// Reads the CODE chunk (checked beforehand) into the code table.
bool Code_Load(const uint8_t* body, uint32_t size);
// Frees every unit and the table.
void Code_Free();
// The unit at a code index; null past the end.
CCode* Code_Get(int32_t index);

// Runs a unit with self and other. Clears the pending-error flag first.
// Native event functions get (&self, &other); a native script gets no
// arguments and writes the result; a constant copies its value; a unit with
// neither (source not compiled) does nothing and succeeds: binding at load
// has already reported every unit that should have had a native function.
bool Code_Execute(CObjInstance* self, CObjInstance* other, CCode* code, ScriptValue* res);
// Code_Execute; on failure the result becomes the string "ERROR".
bool Code_Execute_Result(CObjInstance* self, CObjInstance* other, CCode* code, ScriptValue* res);

// The pending error: set by a failed script run or compile; its text is the
// last error text. Read directly; cleared on every event's run (inline).
struct CodePending {
  bool pendingError = false;
  bool operator==(const CodePending&) const = default;
};
extern AreaState<CodePending, "Code"> Code_Pending;
inline constexpr const bool& Code_PendingError = Code_Pending->pendingError;
inline void Code_ClearPendingError() { Code_Pending.Mut<"Code">().pendingError = false; }
// Makes text the last error text and sets the pending error.
void Code_SetPendingError(const char* text);

// The whole area back to the state of a new process: the code units, the
// built-in and constant tables (and the queued game constants), the
// compiler's buffers, the switches ("-oldexec", native scripts, trace,
// listing), the pending error, the counters, the machine's debugger,
// profiler and watch state, the argument ids and the call targets, each a
// fresh record. The wiring that the areas above install when they start
// (services, script runner, lookups, resource finders, message pump, error
// handler), the machine's pools, the cells' generation and the plain way
// are kept.
void Code_Reset();
