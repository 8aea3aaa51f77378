#pragma once
// The tree interpreter: runs a compiled unit by walking its code tree node by
// node ("-oldexec"). Expressions evaluate into ScriptValues through the tree
// value operators; variables, calls and instances go through the code
// services (Code_Phase_Services.h). Errors are reported against the unit's
// source text with a position, and a signal travels back up and ends the run.
#include <cstdint>

#include "Code/Code_Tree.h"
#include "Value/Value_Main.h"

struct CCode;
struct CObjInstance;

// What every statement operation returns; expressions return only 0 and -1.
enum CodeSignal : int32_t {
  SIGNAL_NORMAL = 0,
  SIGNAL_ERROR = -1,  // already reported
  SIGNAL_EXIT = -2,   // exit or return: leave the whole run
  SIGNAL_BREAK = -3,
  SIGNAL_CONTINUE = -4,
};

// One run of a code unit.
struct CodeExecContext {
  CObjInstance* self;
  CObjInstance* other;
  void* locals;  // the code's local variables, made at the first write
  CCode* code;   // errors are reported against its source text
};

// The program entry: -2 (empty program) gives 0, a block runs, anything else
// is "This is not a program.".
int32_t Code_Exec_Program(CodeExecContext* ctx, const CodeNode* root, ScriptValue* result);
// The expression entry, and every expression node.
int32_t Code_Exec_Expression(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result);
// Every statement, dispatched by kind.
int32_t Code_Exec_Statement(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result);

// A whole run as the execution entry makes it: a fresh context, the result
// released to undefined, the program (or expression) entry, the locals
// deleted. True unless the run ended in an error (exit, and a break or
// continue that reaches the top, are successes).
bool Code_Interp_Run(CObjInstance* self, CObjInstance* other, CCode* code, const CodeNode* root, bool program,
                     ScriptValue* result);

// Nested runs (a script calling scripts) are bounded so that runaway
// recursion is an error rather than a stack overflow.
constexpr int32_t CODE_MAX_RUN_NESTING = 400;
