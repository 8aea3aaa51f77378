#include "Code/Code_Fold.h"

#include <cstring>

#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Services.h"
#include "Code/Code_Tree_Operator.h"
#include "Platform/MemoryManager.h"

namespace {

// The declared-locals table: module-wide (one compilation at a time), not
// scoped, and grown as needed so that no declaration is ever dropped.
struct Locals {
  int32_t* ids = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
};
Locals s;

void Code_Phase4_AddLocals(CodeNode* node) {
  for (int32_t i = 0; i < node->childCount; ++i) {
    if (s.count == s.capacity) {
      s.capacity = s.capacity ? s.capacity * 2 : 256;
      MEM_SETLENGTH(&s.ids, sizeof(int32_t) * static_cast<size_t>(s.capacity));
    }
    s.ids[s.count++] = node->children[i].id;
  }
}

void DropChildren(CodeNode* node) { CodeNode_SetChildCount(node, 0); }

void Code_Phase4_FoldUnary(CCode* code, CodeNode* node) {
  CodeNode* operand = &node->children[0];
  int32_t position = operand->position;
  node->kind = NODE_CONSTANT;
  Value_Copy(&node->value, &operand->value);
  DropChildren(node);
  Code_Operator_Unary(code, position, node->id, &node->value);
}

// The longest text a repeat makes while compiling; a longer one is made when
// the code runs (a short text can ask for gigabytes, which a compile that
// makes nothing else should not hold).
constexpr size_t kFoldedRepeatLimit = 1u << 20;

// A repeat whose text would pass the limit: its count is rounded here, as the
// fold would round it, so that the run makes the same text.
bool KeepRepeatForTheRun(CodeNode* node, CodeNode* left, const CodeNode* right) {
  if (node->id != TOKEN_TIMES || left->value.kind != VALUE_REAL || right->value.kind != VALUE_STRING) return false;
  const int32_t count = Code_Operator_Round(left->value.real);
  const size_t length = right->value.str ? std::strlen(right->value.str) : 0;
  if (count <= 0 || length == 0 || static_cast<size_t>(count) <= kFoldedRepeatLimit / length) return false;
  left->value.real = count;
  return true;
}

void Code_Phase4_FoldBinary(CCode* code, CodeNode* node) {
  CodeNode* left = &node->children[0];
  CodeNode* right = &node->children[1];
  if (KeepRepeatForTheRun(node, left, right)) return;
  if (!Code_Operator_Binary(code, right->position, node->id, &left->value, &right->value)) return;
  node->kind = NODE_CONSTANT;
  Value_Copy(&node->value, &left->value);
  DropChildren(node);
}

void Code_Phase4_Walk(CCode* code, CodeNode* node) {
  for (int32_t i = 0; i < node->childCount; ++i) {
    Code_Phase4_Walk(code, &node->children[i]);
    if (Code_ErrorPending()) return;
  }
  switch (node->kind) {
    case NODE_VAR:
      Code_Phase4_AddLocals(node);
      break;
    case NODE_VARIABLE: {
      if (node->childCount < 1) break;
      CodeNode* instance = &node->children[0];
      if (instance->kind != NODE_CONSTANT) break;
      if (instance->value.kind == VALUE_REAL && instance->value.real == static_cast<double>(TARGET_UNSPECIFIED) &&
          Code_Phase4_IsLocal(node->id))
        instance->value.real = static_cast<double>(TARGET_LOCAL);
      if (node->childCount > 1) break;
      if (instance->value.kind != VALUE_REAL) {
        Code_ReportError(code, instance->position, "Left hand side must be a real value.");
        break;
      }
      // The full 32-bit target is kept (object 40000 stays 40000).
      node->kind = NODE_VARIABLE_CONST;
      node->instance = Code_Operator_Round(instance->value.real);
      break;
    }
    case NODE_UNARY:
      if (node->childCount == 1 && node->children[0].kind == NODE_CONSTANT) Code_Phase4_FoldUnary(code, node);
      break;
    case NODE_BINARY:
      if (node->childCount == 2 && node->children[0].kind == NODE_CONSTANT &&
          node->children[1].kind == NODE_CONSTANT)
        Code_Phase4_FoldBinary(code, node);
      break;
    case NODE_CASE:
      if (node->childCount >= 1 && node->children[0].kind == NODE_CONSTANT) node->kind = NODE_CASE_CONST;
      break;
    default:
      break;
  }
}

}  // namespace

bool Code_Phase4_IsLocal(int32_t id) {
  for (int32_t i = 0; i < s.count; ++i)
    if (s.ids[i] == id) return true;
  return false;
}

int32_t Code_Phase4_LocalCount() { return s.count; }

bool Code_Phase4_Check(CCode* code, CodeNode* root) {
  s.count = 0;
  Code_ClearError();
  Code_Phase4_Walk(code, root);
  return !Code_ErrorPending();
}

void Code_Phase4_Shutdown() {
  MemoryManager_Free(s.ids);
  s = {};
}
