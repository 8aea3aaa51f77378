#pragma once
// The code tree: what the parser builds from script source, what the checks
// rewrite, and what the back ends (the tree interpreter, the bytecode
// generator) walk. One node kind per statement or expression form; `id`
// carries the operator, function index or variable id by kind.
#include <cstdint>

#include "Code/Code_Target.h"  // the targets a node's `instance` holds
#include "Value/Value_Main.h"

// Node kinds. Statement kinds reuse the keyword codes of the lexer (13 if,
// 16 while, ...), so a statement's kind names the keyword that starts it.
enum CodeNodeKind : int32_t {
  NODE_EMPTY_PROGRAM = -2,
  NODE_EMPTY = -1,       // no node yet, or the empty statement ";"
  NODE_CONSTANT = 5,     // `value` holds the constant
  NODE_CALL = 6,         // `id` function index; children: arguments (0..16)
  NODE_VARIABLE = 7,     // `id` variable id; [0] instance, [1] [2] indices
  NODE_VARIABLE_CONST = 8,  // `id` variable id; `instance` the target; [0] kept
  NODE_IF = 13,          // condition, then, [else]
  NODE_WHILE = 16,       // condition, body
  NODE_DO_UNTIL = 17,    // body, condition
  NODE_FOR = 18,         // init, condition, step, body
  NODE_REPEAT = 20,      // count, body
  NODE_EXIT = 21,
  NODE_BREAK = 22,
  NODE_CONTINUE = 23,
  NODE_WITH = 24,        // instance expression, body
  NODE_RETURN = 25,      // value
  NODE_SWITCH = 26,      // selector, then the statements with case/default among them
  NODE_CASE = 27,        // label expression
  NODE_DEFAULT = 28,
  NODE_VAR = 29,         // children: kind-5 nodes whose `id` is a declared variable
  NODE_GLOBALVAR = 30,   // as NODE_VAR
  NODE_CASE_CONST = 31,  // case whose label [0] is a constant
  NODE_ASSIGN = 101,     // `id` assignment operator; [0] target, [1] value
  NODE_BLOCK = 1000,     // statements in order
  NODE_UNARY = 1010,     // `id` operator; [0] operand
  NODE_BINARY = 1011,    // `id` operator; [0] left, [1] right
};

struct CodeNode {
  int32_t kind;
  int32_t id;
  int32_t instance;
  ScriptValue value;
  int32_t childCount;
  CodeNode* children;  // one managed block of childCount nodes
  int32_t position;    // byte offset into the source text
};

// Frees the node's subtree, then: kind -1, no children, the given position.
// `id`, `instance` and `value` stay as they are.
void CodeNode_Init(CodeNode* node, int32_t position);
// Releases a whole subtree: every value by its kind, every children array.
// The node itself is left with no children and an undefined value.
void CodeNode_Free(CodeNode* node);
// Deep copy of source into target (target's old subtree is freed first).
void CodeNode_Copy(CodeNode* target, const CodeNode* source);
// Moves source into target without copying: target's old subtree is freed,
// source is left empty (kind -1, no children, value real 0).
void CodeNode_Move(CodeNode* target, CodeNode* source);
// Sets the number of children, keeping the existing ones; new children are
// zero nodes (kind 0), which the parse step then initialises.
void CodeNode_SetChildCount(CodeNode* node, int32_t count);
// Appends one child (initialised as empty at the position) and returns it.
CodeNode* CodeNode_AddChild(CodeNode* node, int32_t position);
