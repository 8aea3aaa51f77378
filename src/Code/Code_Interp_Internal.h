#pragma once
// Shared by the statement and the expression halves of the tree interpreter.
#include "Code/Code_Interp.h"
#include "Code/Code_Phase_Services.h"
#include "Platform/Platform_AreaState.h"

// A value of an operation's own (operand, condition, count, argument),
// released on every way out.
struct InterpScratch {
  ScriptValue v = Value_MakeUndefined();
  InterpScratch() = default;
  InterpScratch(const InterpScratch&) = delete;
  InterpScratch& operator=(const InterpScratch&) = delete;
  ~InterpScratch() { ReleaseValue(&v); }
};

inline int32_t Interp_Fail(CodeExecContext* ctx, int32_t position, const char* message) {
  Code_ReportError(ctx->code, position, message);
  return SIGNAL_ERROR;
}

inline bool Interp_IsReal(const ScriptValue* v) { return v->kind == VALUE_REAL; }

// dst = a copy of src as a slot takes it: a string duplicated (an empty text
// becomes the null text), an array shared, other kinds as they are.
void Interp_CopyValue(ScriptValue* dst, const ScriptValue* src);

// A variable's value by instance target. False when the read fails.
bool Interp_ReadTarget(CodeExecContext* ctx, int32_t target, int32_t id, int32_t index, ScriptValue* out);
// Writes a variable by instance target. False when the write fails.
bool Interp_WriteTarget(CodeExecContext* ctx, int32_t target, int32_t id, int32_t index, const ScriptValue* value);
// A variable node's target, id and packed index: ARRAY_INDEX_NONE without
// index expressions (kind 8 evaluates nothing).
int32_t Code_Exec_VariableRef(CodeExecContext* ctx, const CodeNode* node, int32_t* target, int32_t* id,
                              int32_t* index);
// "Unknown variable <name>", with " or array index out of bounds" for an
// index other than 0 and ARRAY_INDEX_NONE.
int32_t Interp_UnknownVariable(CodeExecContext* ctx, int32_t position, int32_t id, int32_t index);

int32_t Code_Exec_Call(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result);
int32_t Code_Exec_Assign(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result);

// Runs of the interpreter in progress (scripts calling scripts).
// Runs of the tree interpreter open: each gives back what it took, so this
// is 0 whenever no code runs (and so at every reset).
struct CodeInterpreter {
  int32_t runNesting = 0;
};
extern AreaState<CodeInterpreter, "Code"> Code_Interpreter;
inline constexpr const int32_t& g_codeRunNesting = Code_Interpreter->runNesting;
