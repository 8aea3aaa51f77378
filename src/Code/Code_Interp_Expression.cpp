// Expressions, variables, assignments and calls of the tree interpreter.
#include <cstdio>

#include "Code/Code_Function.h"
#include "Code/Code_Interp_Internal.h"
#include "Code/Code_Lex.h"
#include "Value/Value_Operators.h"
#include "Code/Code_Tree_Operator.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kMaxArguments = 16;
// Must stay equal to FUNCTION_SCRIPT_EXECUTE, the index that Code_Function_Find gives for the
// name.
constexpr int32_t kScriptExecute = 499999;

// One index expression: a real, rounded, in 0..31999.
int32_t EvalIndex(CodeExecContext* ctx, const CodeNode* node, int32_t* out) {
  InterpScratch value;
  if (Code_Exec_Expression(ctx, node, &value.v) != SIGNAL_NORMAL) return SIGNAL_ERROR;
  if (!Interp_IsReal(&value.v)) return Interp_Fail(ctx, node->position, "Wrong type of array index");
  // NaN, infinities and values past 32 bits round to nothing meaningful
  // (the rounding would call them negative).
  const double real = value.v.real;
  // Written as a negated range because both comparisons are false for NaN, which therefore takes
  // the error branch too.
  if (!(real > -2147483648.0 && real < 2147483648.0)) return Interp_Fail(ctx, node->position, "Array index out of range");
  // The sign and the upper bound are checked after rounding: -0.3 becomes 0 and passes, while
  // 31999.8 becomes 32000 and is refused.
  int32_t index = Code_Operator_Round(real);
  if (index < 0) return Interp_Fail(ctx, node->position, "Negative array index");
  // Keeping each index below the row stride makes the packed form unambiguous, and the largest
  // one, 31999 * 32000 + 31999 = 1023999999, still fits in 32 bits.
  if (index >= ARRAY_ROW_STRIDE) return Interp_Fail(ctx, node->position, "Array index >= 32000");
  *out = index;
  return SIGNAL_NORMAL;
}

// Resolves the node to target, id and index, then reads the value into result. When the read
// fails, the variable read option decides between a real 0 and an error that stops the run.
int32_t Code_Exec_Variable(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  int32_t target, id, index;
  if (Code_Exec_VariableRef(ctx, node, &target, &id, &index) != SIGNAL_NORMAL) return SIGNAL_ERROR;
  ReleaseValue(result);
  if (Interp_ReadTarget(ctx, target, id, index, result)) return SIGNAL_NORMAL;
  if (Code_Services()->variableReadOption()) {
    Value_SetReal(result, 0);
    return SIGNAL_NORMAL;
  }
  return Interp_UnknownVariable(ctx, node->position, id, index);
}

// The operand is evaluated straight into result and the operator then changes it there, so no
// second value is needed. The operand's position, not the operator's, is passed on for errors.
int32_t Code_Exec_Unary(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  if (node->childCount < 1) return Interp_Fail(ctx, node->position, "(Sub-)expression expected.");
  const CodeNode* operand = &node->children[0];
  if (Code_Exec_Expression(ctx, operand, result) != SIGNAL_NORMAL) return SIGNAL_ERROR;
  if (!Code_Operator_Unary(ctx->code, operand->position, node->id, result)) return SIGNAL_ERROR;
  return SIGNAL_NORMAL;
}

// Both operands always run, left first: and, or and xor do not short-circuit.
int32_t Code_Exec_Binary(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  if (node->childCount < 2) return Interp_Fail(ctx, node->position, "(Sub-)expression expected.");
  const CodeNode* right = &node->children[1];
  if (Code_Exec_Expression(ctx, &node->children[0], result) != SIGNAL_NORMAL) return SIGNAL_ERROR;
  // The left value waits in result while the right one gets its own scratch value, which is
  // released on both the error and the normal way out. The operator then combines the two into
  // result.
  InterpScratch rightValue;
  if (Code_Exec_Expression(ctx, right, &rightValue.v) != SIGNAL_NORMAL) return SIGNAL_ERROR;
  if (!Code_Operator_Binary(ctx->code, right->position, node->id, result, &rightValue.v)) return SIGNAL_ERROR;
  return SIGNAL_NORMAL;
}

}  // namespace

// Evaluates the arguments from left to right, then picks the kind of call from the index range,
// testing the highest range first: extension functions, script_execute, scripts, built-ins.
// Children past the sixteenth are neither evaluated nor passed on.
int32_t Code_Exec_Call(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  struct Arguments {
    ScriptValue v[kMaxArguments];
    Arguments() {
      // Every slot must hold a valid value from the start, because the destructor releases all
      // sixteen even when evaluation stops partway.
      for (ScriptValue& a : v) a = Value_MakeReal(0);
    }
    ~Arguments() {
      for (ScriptValue& a : v) ReleaseValue(&a);
    }
  } args;
  int32_t argc = node->childCount < kMaxArguments ? node->childCount : kMaxArguments;
  for (int32_t k = 0; k < argc; ++k) {
    int32_t signal = Code_Exec_Expression(ctx, &node->children[k], &args.v[k]);
    if (signal != SIGNAL_NORMAL) return signal;  // no function is called
  }
  const CodeServices* services = Code_Services();
  int32_t index = node->id;
  if (index >= 500000) {
    if (!services->callExtension(index - 500000, ctx->self, ctx->other, argc, args.v, result)) return SIGNAL_ERROR;
    return SIGNAL_NORMAL;
  }
  // This test stands before the script_execute branch so that it bounds both ways of starting a
  // script. Extension calls have already returned above, and built-in indices lie below the range.
  if (index >= 100000 && g_codeRunNesting >= CODE_MAX_RUN_NESTING)
    return Interp_Fail(ctx, node->position, "Script calls nested too deeply.");
  if (index == kScriptExecute) {
    // script_execute(script, arguments...): argument 0 names the script.
    if (argc < 1 || !Interp_IsReal(&args.v[0])) {
      Code_ReportScriptExecuteRefused();
      ReleaseValue(result);
      return SIGNAL_NORMAL;
    }
    int32_t script = Code_Operator_Round(args.v[0].real);
    // Argument 0 is used up as the script number, so the rest move down by one: script_execute(5,
    // a, b) runs script 5 with two arguments, a and b.
    if (!services->callScript(script, ctx->self, ctx->other, argc - 1, result, args.v + 1)) return SIGNAL_ERROR;
    return SIGNAL_NORMAL;
  }
  if (index >= 100000) {
    if (!services->callScript(index - 100000, ctx->self, ctx->other, argc, result, args.v)) return SIGNAL_ERROR;
    return SIGNAL_NORMAL;
  }
  // A built-in's return is ignored; a routine that sets nothing yields 0.
  Value_SetReal(result, 0);
  services->callBuiltin(index, result, ctx->self, ctx->other, argc, args.v);
  return SIGNAL_NORMAL;
}

namespace {

// Maps a compound assignment token to the binary operator that computes its new value. Plain
// assignment has no entry and gives 0, so Code_Exec_Assign handles it before asking here.
int32_t CompoundOperator(int32_t assign) {
  switch (assign) {
    case TOKEN_ADD_ASSIGN: return TOKEN_PLUS;
    case TOKEN_SUB_ASSIGN: return TOKEN_MINUS;
    case TOKEN_MUL_ASSIGN: return TOKEN_TIMES;
    case TOKEN_DIV_ASSIGN: return TOKEN_DIVIDE;
    case TOKEN_OR_ASSIGN: return TOKEN_BIT_OR;
    case TOKEN_AND_ASSIGN: return TOKEN_BIT_AND;
    case TOKEN_XOR_ASSIGN: return TOKEN_BIT_XOR;
    default: return 0;
  }
}

}  // namespace

void Interp_CopyValue(ScriptValue* dst, const ScriptValue* src) {
  if (src->Kind() == VALUE_STRING && src->str && src->str[0] == '\0') {
    // The null text is set on a shallow local copy, so the source, which may be a constant in the
    // code tree, stays unchanged. The local copy owns nothing and is not released.
    ScriptValue empty = *src;
    empty.str = nullptr;
    Value_Copy(dst, &empty);
    return;
  }
  Value_Copy(dst, src);
}

// A failed read of index 5 gets the bounds suffix, while a failed read of index 0 is reported as
// an unknown variable alone. A missing name prints as empty, and snprintf cuts the message to fit
// the buffer.
int32_t Interp_UnknownVariable(CodeExecContext* ctx, int32_t position, int32_t id, int32_t index) {
  const char* name = Code_Services()->variableName(id);
  char message[1024];
  std::snprintf(message, sizeof message, "Unknown variable %s%s", name ? name : "",
                index != 0 && index != ARRAY_INDEX_NONE ? " or array index out of bounds" : "");
  return Interp_Fail(ctx, position, message);
}

int32_t Code_Exec_VariableRef(CodeExecContext* ctx, const CodeNode* node, int32_t* target, int32_t* id,
                              int32_t* index) {
  *id = node->id;
  // Without index expressions the whole value is read and written, so a
  // value stored reads back unchanged, arrays included.
  *index = ARRAY_INDEX_NONE;
  // The instance is already a constant here, so no expression runs and the index stays
  // ARRAY_INDEX_NONE.
  if (node->kind == NODE_VARIABLE_CONST) {
    *target = node->instance;
    return SIGNAL_NORMAL;
  }
  if (node->childCount < 1) return Interp_Fail(ctx, node->position, "(Sub-)expression expected.");
  {
    InterpScratch instance;
    const CodeNode* child = &node->children[0];
    // Child 0 gives the instance, child 1 the first index and child 2 the second. They run in that
    // order, and the first failure ends the resolution.
    if (Code_Exec_Expression(ctx, child, &instance.v) != SIGNAL_NORMAL) return SIGNAL_ERROR;
    if (!Interp_IsReal(&instance.v)) return Interp_Fail(ctx, child->position, "Wrong type of variable index");
    *target = Code_Operator_Round(instance.v.real);
  }
  if (node->childCount > 1) {
    int32_t first;
    if (EvalIndex(ctx, &node->children[1], &first) != SIGNAL_NORMAL) return SIGNAL_ERROR;
    *index = first;
    // Two indices are packed into one number: [2, 3] gives 2 * 32000 + 3 = 64003. A single index
    // is kept as it is, so [5] and [0, 5] name the same element.
    if (node->childCount > 2) {
      int32_t second;
      if (EvalIndex(ctx, &node->children[2], &second) != SIGNAL_NORMAL) return SIGNAL_ERROR;
      *index = first * ARRAY_ROW_STRIDE + second;
    }
  }
  return SIGNAL_NORMAL;
}

// Reads from the storage that the target selects. A false result is not reported here; the callers
// choose between the real 0 of the read option and an error.
bool Interp_ReadTarget(CodeExecContext* ctx, int32_t target, int32_t id, int32_t index, ScriptValue* out) {
  const CodeServices* s = Code_Services();
  switch (target) {
    // The locals are made at the first write, so before that a read of any local fails.
    case TARGET_LOCAL: return ctx->locals && s->localsGet(ctx->locals, id, index, out);
    case TARGET_UNSPECIFIED:
      // Without a named instance, a defined global wins over a variable of self with the same id.
      if (s->globalIsDefined(id)) return s->getGlobal(id, index, out);
      return s->getVariable(ctx->self, id, index, out);
    case TARGET_GLOBAL: return s->getGlobal(id, index, out);
    case TARGET_NOONE: return false;
    case TARGET_OTHER: return s->getVariable(ctx->other, id, index, out);
    case TARGET_SELF: return s->getVariable(ctx->self, id, index, out);
    default: return s->getForTarget(target, id, index, out);  // all, objects, instances
  }
}

// Has to choose storage by the same rules as Interp_ReadTarget, or a compound assignment would
// read one variable and write another. Writes to locals and globals count as successful, while
// noone is refused.
bool Interp_WriteTarget(CodeExecContext* ctx, int32_t target, int32_t id, int32_t index, const ScriptValue* value) {
  const CodeServices* s = Code_Services();
  switch (target) {
    case TARGET_LOCAL:
      if (!ctx->locals) ctx->locals = s->localsCreate();
      s->localsSet(ctx->locals, id, index, value);
      return true;
    case TARGET_UNSPECIFIED:
      if (s->globalIsDefined(id)) {
        s->setGlobal(id, index, value);
        return true;
      }
      return s->setVariable(ctx->self, id, index, value);
    case TARGET_GLOBAL: s->setGlobal(id, index, value); return true;
    case TARGET_NOONE: return false;
    case TARGET_OTHER: return s->setVariable(ctx->other, id, index, value);
    case TARGET_SELF: return s->setVariable(ctx->self, id, index, value);
    default: return s->setForTarget(target, id, index, value);
  }
}

namespace {

// Gives direct access to a local's stored value, or null when no locals exist yet or the service
// offers no such access. Callers then take the ordinary read and write path.
ScriptValue* LocalCell(CodeExecContext* ctx, int32_t id) {
  const CodeServices* s = Code_Services();
  return ctx->locals && s->localsCell ? s->localsCell(ctx->locals, id) : nullptr;
}

// s = s + x with the same plain variable on both sides.
bool IsSelfJoin(const CodeNode* node) {
  const CodeNode* to = &node->children[0];
  const CodeNode* sum = &node->children[1];
  // Both sides must be NODE_VARIABLE_CONST, which evaluates no instance or index expression, so
  // leaving out the evaluation of the left operand skips no side effect. A sum whose left operand
  // is itself a sum does not match.
  if (to->kind != NODE_VARIABLE_CONST || sum->kind != NODE_BINARY || sum->id != TOKEN_PLUS || sum->childCount < 2)
    return false;
  const CodeNode* left = &sum->children[0];
  return left->kind == NODE_VARIABLE_CONST && left->id == to->id && left->instance == to->instance;
}

}  // namespace

// Resolves the destination first, so its instance and index expressions run before the right side.
// Two shortcuts then try to append text in place; otherwise the new value is built in result and
// written from there.
int32_t Code_Exec_Assign(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  if (node->childCount < 2) return Interp_Fail(ctx, node->position, "Statement expected.");
  int32_t target, id, index;
  if (Code_Exec_VariableRef(ctx, &node->children[0], &target, &id, &index) != SIGNAL_NORMAL) return SIGNAL_ERROR;
  // A text appended to a variable's text grows it where it is: a loop of
  // s += piece then costs the total length, not a copy per step. Such a
  // statement leaves no value of its own (a copy would be the cost saved).
  InterpScratch value;
  ScriptValue* joinCell = nullptr;
  if (node->id == TOKEN_ASSIGN && target == TARGET_LOCAL && IsSelfJoin(node)) {
    // s = s + x on a local: x cannot reach the running code's locals, so
    // taking it before s reads the same s.
    joinCell = LocalCell(ctx, id);
    // Only a cell that already holds a non-null text qualifies. Anything else, such as a real,
    // goes through the ordinary evaluation of the whole right side.
    if (joinCell && !(joinCell->Kind() == VALUE_STRING && joinCell->str)) joinCell = nullptr;
  }
  if (joinCell) {
    const CodeNode* piece = &node->children[1].children[1];
    InterpScratch x;
    if (Code_Exec_Expression(ctx, piece, &x.v) != SIGNAL_NORMAL) return SIGNAL_ERROR;
    // With s holding "ab", s = s + "c" evaluates only "c" and extends the cell to "abc". If the
    // append is declined, the sum is built from the x already at hand, so the piece is not
    // evaluated twice.
    if (ValueAddAssignInPlace(joinCell, ARRAY_INDEX_NONE, &x.v)) {
      ReleaseValue(result);
      return SIGNAL_NORMAL;
    }
    Value_Copy(&value.v, joinCell);  // s + x as the expression gives it
    if (!Code_Operator_Binary(ctx->code, piece->position, TOKEN_PLUS, &value.v, &x.v)) return SIGNAL_ERROR;
  } else {
    int32_t signal = Code_Exec_Expression(ctx, &node->children[1], &value.v);
    if (signal != SIGNAL_NORMAL) return signal;
  }
  // The right side is evaluated by now, so its kind is known. Without a cell, or when the append
  // is declined, the statement goes on to the read, combine and write steps below with the same
  // value.
  if (node->id == TOKEN_ADD_ASSIGN && value.v.Kind() == VALUE_STRING) {
    ScriptValue* cell =
        target == TARGET_LOCAL ? LocalCell(ctx, id) : Code_VariableCell(target, id, ctx->self, ctx->other);
    if (cell && ValueAddAssignInPlace(cell, index, &value.v)) {
      ReleaseValue(result);
      return SIGNAL_NORMAL;
    }
  }
  if (node->id == TOKEN_ASSIGN) {
    Interp_CopyValue(result, &value.v);
  } else {
    // From here result serves as the left operand: for x -= 3 with x at 10 it is read as 10,
    // becomes 7 and is then written back.
    ReleaseValue(result);
    if (!Interp_ReadTarget(ctx, target, id, index, result)) {
      if (Code_Services()->variableReadOption()) {
        Value_SetReal(result, 0);  // nothing is written
        return SIGNAL_NORMAL;
      }
      return Interp_UnknownVariable(ctx, node->position, id, index);
    }
    if (!Code_Operator_Binary(ctx->code, node->position, CompoundOperator(node->id), result, &value.v))
      return SIGNAL_ERROR;
  }
  // Both the plain and the compound form arrive with the final value in result, which also stays
  // there as the statement's value.
  if (!Interp_WriteTarget(ctx, target, id, index, result))
    return Interp_Fail(ctx, node->position, "Cannot assign to the variable");
  return SIGNAL_NORMAL;
}

// Sends a node to the routine for its kind; operands, arguments and indices come back through here
// recursively. A constant is copied out because operators change result in place, which must not
// reach the value kept in the tree. Statement kinds end in the error.
int32_t Code_Exec_Expression(CodeExecContext* ctx, const CodeNode* node, ScriptValue* result) {
  switch (node->kind) {
    case NODE_CONSTANT: Interp_CopyValue(result, &node->value); return SIGNAL_NORMAL;
    case NODE_CALL: return Code_Exec_Call(ctx, node, result);
    case NODE_VARIABLE:
    case NODE_VARIABLE_CONST: return Code_Exec_Variable(ctx, node, result);
    case NODE_UNARY: return Code_Exec_Unary(ctx, node, result);
    case NODE_BINARY: return Code_Exec_Binary(ctx, node, result);
    default: return Interp_Fail(ctx, node->position, "(Sub-)expression expected.");
  }
}
