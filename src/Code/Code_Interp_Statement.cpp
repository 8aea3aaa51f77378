// Statements of the tree interpreter, and its entries.
#include <cstring>

#include "Value/Value_Error.h"
#include "Code/Code_Interp_Internal.h"
#include "Code/Code_Tree_Operator.h"
#include "Platform/MemoryManager.h"

namespace {


// Loop conditions are tested in single precision: 0.49999999 counts as 0.5.
// A NaN condition keeps every loop going: while and for stop only below 0.5,
// do-until stops only at 0.5 or more.
bool LoopGoesOn(double value) { return !(static_cast<float>(value) < 0.5f); }
bool LoopEnds(double value) { return static_cast<float>(value) >= 0.5f; }

// Two values match in a switch when their kind words are the same and they
// are equal: reals exactly, texts byte for byte (a null text only matches a
// null text); other kinds never match.
bool SwitchMatches(const ScriptValue* a, const ScriptValue* b) {
  if (a->kind != b->kind) return false;
  if (a->kind == VALUE_REAL) return a->real == b->real;
  if (a->kind == VALUE_STRING) {
    if (!a->str || !b->str) return !a->str && !b->str;
    return std::strcmp(a->str, b->str) == 0;
  }
  return false;
}

// What a loop makes of its body's signal: true to go on, else *out is the
// loop's signal.
bool LoopContinues(int32_t signal, int32_t* out) {
  if (signal == SIGNAL_NORMAL || signal == SIGNAL_CONTINUE) return true;
  *out = signal == SIGNAL_BREAK ? SIGNAL_NORMAL : signal;
  return false;
}

// Evaluates an expression that must give a number, rounded to an integer
// (halves to even) into *out; a value of another kind fails with message.
int32_t EvalRoundedNumber(CodeExecContext* ctx, const CodeNode* expression, const char* message, int32_t* out) {
  InterpScratch value;
  int32_t signal = Code_Exec_Expression(ctx, expression, &value.v);
  if (signal != SIGNAL_NORMAL) return signal;
  if (!Interp_IsReal(&value.v)) return Interp_Fail(ctx, expression->position, message);
  *out = Code_Operator_Round(value.v.real);
  return SIGNAL_NORMAL;
}

int32_t Code_Exec_Block(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  for (int32_t i = 0; i < node->childCount; ++i) {
    ReleaseValue(result);
    int32_t signal = Code_Exec_Statement(ctx, &node->children[i], result);
    if (signal != SIGNAL_NORMAL) return signal;
  }
  return SIGNAL_NORMAL;
}

int32_t Code_Exec_If(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  const CodeNode* condition = &node->children[0];
  bool holds;
  {
    InterpScratch value;
    int32_t signal = Code_Exec_Expression(ctx, condition, &value.v);
    if (signal != SIGNAL_NORMAL) return signal;
    if (!Interp_IsReal(&value.v)) return Interp_Fail(ctx, condition->position, "Expression expected");
    holds = value.v.real > 0.5;  // exactly 0.5 is false here
  }
  if (holds) return Code_Exec_Statement(ctx, &node->children[1], result);
  if (node->childCount > 2) return Code_Exec_Statement(ctx, &node->children[2], result);
  return SIGNAL_NORMAL;
}

// Evaluates a loop condition: SIGNAL_NORMAL with *holds, or the failure.
int32_t EvalLoopCondition(CodeExecContext* ctx, const CodeNode* condition, ScriptValue* scratch, const char* message,
                          bool (*test)(double), bool* holds) {
  int32_t signal = Code_Exec_Expression(ctx, condition, scratch);
  if (signal != SIGNAL_NORMAL) return signal;
  if (!Interp_IsReal(scratch)) return Interp_Fail(ctx, condition->position, message);
  *holds = test(scratch->real);
  return SIGNAL_NORMAL;
}

int32_t Code_Exec_While(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  InterpScratch condition;
  for (;;) {
    bool holds = false;
    int32_t signal =
        EvalLoopCondition(ctx, &node->children[0], &condition.v, "bool expression expected", LoopGoesOn, &holds);
    if (signal != SIGNAL_NORMAL) return signal;
    if (!holds) return SIGNAL_NORMAL;
    ReleaseValue(result);
    if (!LoopContinues(Code_Exec_Statement(ctx, &node->children[1], result), &signal)) return signal;
  }
}

int32_t Code_Exec_DoUntil(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  InterpScratch condition;
  for (;;) {
    int32_t signal;
    if (!LoopContinues(Code_Exec_Statement(ctx, &node->children[0], result), &signal)) return signal;
    bool holds = false;
    signal = EvalLoopCondition(ctx, &node->children[1], &condition.v, "bool expression expected", LoopEnds, &holds);
    if (signal != SIGNAL_NORMAL) return signal;
    if (holds) return SIGNAL_NORMAL;
  }
}

int32_t Code_Exec_For(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  InterpScratch scratch;
  int32_t signal = Code_Exec_Statement(ctx, &node->children[0], &scratch.v);
  if (signal != SIGNAL_NORMAL) return signal;
  for (;;) {
    bool holds = false;
    signal = EvalLoopCondition(ctx, &node->children[1], &scratch.v, "Expression expected", LoopGoesOn, &holds);
    if (signal != SIGNAL_NORMAL) return signal;
    if (!holds) return SIGNAL_NORMAL;
    if (!LoopContinues(Code_Exec_Statement(ctx, &node->children[3], result), &signal)) return signal;
    signal = Code_Exec_Statement(ctx, &node->children[2], &scratch.v);  // continue comes here too
    if (signal != SIGNAL_NORMAL) return signal;
  }
}

int32_t Code_Exec_Repeat(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  int32_t count = 0;  // 2.5 runs twice, 3.5 four times
  int32_t countSignal = EvalRoundedNumber(ctx, &node->children[0], "Repeat count must be a number", &count);
  if (countSignal != SIGNAL_NORMAL) return countSignal;
  for (int32_t k = 0; k < count; ++k) {
    int32_t signal;
    if (!LoopContinues(Code_Exec_Statement(ctx, &node->children[1], result), &signal)) return signal;
  }
  return SIGNAL_NORMAL;
}

int32_t Code_Exec_Switch(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  InterpScratch selector;
  int32_t signal = Code_Exec_Expression(ctx, &node->children[0], &selector.v);
  if (signal != SIGNAL_NORMAL) return signal;
  // The first label that matches, default wherever it stands; statements
  // before the first label never run.
  int32_t start = -1;
  for (int32_t i = 1; i < node->childCount && start < 0; ++i) {
    const CodeNode* item = &node->children[i];
    if (item->kind == NODE_DEFAULT) {
      start = i;
    } else if (item->kind == NODE_CASE) {
      InterpScratch label;
      signal = Code_Exec_Expression(ctx, &item->children[0], &label.v);
      if (signal != SIGNAL_NORMAL) return signal;
      if (SwitchMatches(&label.v, &selector.v)) start = i;
    } else if (item->kind == NODE_CASE_CONST) {
      if (SwitchMatches(&item->children[0].value, &selector.v)) start = i;
    }
  }
  if (start < 0) return SIGNAL_NORMAL;
  // Fall through the following labels into their statements until a break.
  for (int32_t i = start + 1; i < node->childCount; ++i) {
    const CodeNode* item = &node->children[i];
    if (item->kind == NODE_CASE || item->kind == NODE_CASE_CONST || item->kind == NODE_DEFAULT) continue;
    signal = Code_Exec_Statement(ctx, item, result);
    if (signal == SIGNAL_BREAK) return SIGNAL_NORMAL;
    if (signal != SIGNAL_NORMAL) return signal;  // a continue reaches the enclosing loop
  }
  return SIGNAL_NORMAL;
}

// One run of a with body: the instance is self, the previous self other.
int32_t Code_Exec_WithInstance(CodeExecContext* ctx, CObjInstance* instance, const CodeNode* statement,
                               ScriptValue* result) {
  CObjInstance* self = ctx->self;
  CObjInstance* other = ctx->other;
  ctx->other = self;
  ctx->self = instance;
  int32_t signal = Code_Exec_Statement(ctx, statement, result);
  ctx->self = self;
  ctx->other = other;
  return signal;
}

int32_t Code_Exec_With(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  int32_t target = 0;
  int32_t targetSignal = EvalRoundedNumber(ctx, &node->children[0], "Object id expected", &target);
  if (targetSignal != SIGNAL_NORMAL) return targetSignal;
  const CodeNode* body = &node->children[1];
  const CodeServices* services = Code_Services();
  CObjInstance* single = nullptr;
  switch (target) {
    case TARGET_LOCAL: return Interp_Fail(ctx, node->position, "Cannot use local in with statement.");
    case TARGET_GLOBAL: return Interp_Fail(ctx, node->position, "Cannot use global in with statement.");
    case TARGET_NOONE: return SIGNAL_NORMAL;
    case TARGET_SELF:
    case TARGET_UNSPECIFIED: single = ctx->self; break;
    case TARGET_OTHER: single = ctx->other; break;
    default:
      if (target >= 100000) {
        single = services->instanceFind(target);
        if (!single || !services->instanceIsLive(single)) return SIGNAL_NORMAL;
      }
      break;
  }
  if (single) {
    int32_t signal = Code_Exec_WithInstance(ctx, single, body, result);
    return (signal == SIGNAL_ERROR || signal == SIGNAL_EXIT) ? signal : SIGNAL_NORMAL;
  }
  if (target == TARGET_SELF || target == TARGET_UNSPECIFIED || target == TARGET_OTHER) return SIGNAL_NORMAL;
  // All instances, or an object's: the list is taken before any body runs,
  // and instances that are no longer live when their turn comes are passed
  // over, so a body may destroy instances without disturbing the walk.
  CObjInstance** list = nullptr;
  int32_t count = services->instanceList(target, &list);
  int32_t signal = SIGNAL_NORMAL;
  for (int32_t i = 0; i < count; ++i) {
    if (!services->instanceIsLive(list[i])) continue;
    if (!LoopContinues(Code_Exec_WithInstance(ctx, list[i], body, result), &signal)) break;
  }
  MemoryManager_Free(list);
  return signal;
}

int32_t Code_Exec_GlobalVar(CodeExecContext*, const CodeNode* node, ScriptValue*) {
  for (int32_t i = 0; i < node->childCount; ++i) Code_Services()->globalDefine(node->children[i].id);
  return SIGNAL_NORMAL;
}

}  // namespace

namespace {

int32_t ExecStatementKind(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  switch (node->kind) {
    case NODE_CALL: return Code_Exec_Call(ctx, node, result);
    case NODE_IF: return Code_Exec_If(ctx, node, result);
    case NODE_WHILE: return Code_Exec_While(ctx, node, result);
    case NODE_DO_UNTIL: return Code_Exec_DoUntil(ctx, node, result);
    case NODE_FOR: return Code_Exec_For(ctx, node, result);
    case NODE_REPEAT: return Code_Exec_Repeat(ctx, node, result);
    case NODE_EXIT: return SIGNAL_EXIT;
    case NODE_BREAK: return SIGNAL_BREAK;
    case NODE_CONTINUE: return SIGNAL_CONTINUE;
    case NODE_WITH: return Code_Exec_With(ctx, node, result);
    case NODE_RETURN:
      if (Code_Exec_Expression(ctx, &node->children[0], result) != SIGNAL_NORMAL) return SIGNAL_ERROR;
      return SIGNAL_EXIT;
    case NODE_SWITCH: return Code_Exec_Switch(ctx, node, result);
    case NODE_CASE:
      return Interp_Fail(ctx, node->position, "Case statement only allowed inside switch statement.");
    case NODE_DEFAULT:
      return Interp_Fail(ctx, node->position, "Default statement only allowed inside switch statement.");
    case NODE_VAR: return SIGNAL_NORMAL;  // took effect at compile time
    case NODE_GLOBALVAR: return Code_Exec_GlobalVar(ctx, node, result);
    case NODE_ASSIGN: return Code_Exec_Assign(ctx, node, result);
    case NODE_BLOCK: return Code_Exec_Block(ctx, node, result);
    case NODE_EMPTY: return SIGNAL_NORMAL;  // ";" on its own does nothing
    default: return Interp_Fail(ctx, node->position, "Statement expected.");
  }
}

}  // namespace

int32_t Code_Exec_Statement(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  int32_t signal = ExecStatementKind(ctx, node, result);
  // After a fatal error (or an abort chosen in the error dialog) nothing more
  // of the running code may happen: unwind as after an error.
  if (signal != SIGNAL_ERROR && Value_Error_RunAborted()) return SIGNAL_ERROR;
  return signal;
}

int32_t Code_Exec_Program(CodeExecContext* ctx, const CodeNode* root, ScriptValue* result) {
  if (root->kind == NODE_EMPTY_PROGRAM) return SIGNAL_NORMAL;
  if (root->kind == NODE_BLOCK) return Code_Exec_Block(ctx, root, result);
  return Interp_Fail(ctx, root->position, "This is not a program.");
}

AreaState<CodeInterpreter, "Code"> Code_Interpreter;

bool Code_Interp_Run(CObjInstance* self, CObjInstance* other, CCode* code, const CodeNode* root, bool program,
                     ScriptValue* result) {
  CodeExecContext ctx = {self, other, nullptr, code};
  ReleaseValue(result);
  if (g_codeRunNesting >= CODE_MAX_RUN_NESTING) {
    Code_ReportError(code, root->position, "Script calls nested too deeply.");
    return false;
  }
  ++VX_OWN(Code_Interpreter).runNesting;
  int32_t signal = program ? Code_Exec_Program(&ctx, root, result) : Code_Exec_Expression(&ctx, root, result);
  --VX_OWN(Code_Interpreter).runNesting;
  if (ctx.locals) Code_Services()->localsDelete(ctx.locals);
  return signal != SIGNAL_ERROR;
}
