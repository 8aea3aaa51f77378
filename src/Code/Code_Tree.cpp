#include "Code/Code_Tree.h"

#include <cstring>

#include "Platform/MemoryManager.h"

static void FreeChildren(CodeNode* node) {
  for (int32_t i = 0; i < node->childCount; ++i) CodeNode_Free(&node->children[i]);
  MemoryManager_Free(node->children);
  node->children = nullptr;
  node->childCount = 0;
}

void CodeNode_Free(CodeNode* node) {
  if (!node) return;
  FreeChildren(node);
  ReleaseValue(&node->value);
}

void CodeNode_Init(CodeNode* node, int32_t position) {
  FreeChildren(node);
  node->kind = NODE_EMPTY;
  node->position = position;
}

void CodeNode_Copy(CodeNode* target, const CodeNode* source) {
  if (target == source) return;
  CodeNode_Free(target);
  target->kind = source->kind;
  target->id = source->id;
  target->instance = source->instance;
  target->position = source->position;
  // A zero value (real 0) is the state of a fresh node; copy by kind.
  target->value = Value_MakeReal(0);
  Value_Copy(&target->value, &source->value);
  target->childCount = 0;
  target->children = nullptr;
  if (source->childCount > 0) {
    target->children = static_cast<CodeNode*>(MEM_ALLOC(sizeof(CodeNode) * source->childCount));
    target->childCount = source->childCount;
    for (int32_t i = 0; i < source->childCount; ++i) CodeNode_Copy(&target->children[i], &source->children[i]);
  }
}

void CodeNode_Move(CodeNode* target, CodeNode* source) {
  if (target == source) return;
  CodeNode_Free(target);
  std::memcpy(static_cast<void*>(target), source, sizeof(CodeNode));
  source->kind = NODE_EMPTY;
  source->childCount = 0;
  source->children = nullptr;
  source->value = Value_MakeReal(0);
}

void CodeNode_SetChildCount(CodeNode* node, int32_t count) {
  if (count < 0) count = 0;
  if (count < node->childCount) {
    for (int32_t i = count; i < node->childCount; ++i) CodeNode_Free(&node->children[i]);
    node->childCount = count;
    if (count == 0) {
      MemoryManager_Free(node->children);
      node->children = nullptr;
    }
    return;
  }
  if (count == node->childCount) return;
  // Lists of statements and arguments grow one child at a time: grow the
  // block geometrically so that long lists cost linear time.
  size_t capacity = MemoryManager_GetSize(node->children) / sizeof(CodeNode);
  if (static_cast<size_t>(count) > capacity) {
    size_t grown = capacity < 4 ? 4 : capacity * 2;
    if (grown < static_cast<size_t>(count) || node->childCount == 0) grown = static_cast<size_t>(count);
    MEM_SETLENGTH(&node->children, sizeof(CodeNode) * grown);
  }
  // The block may already be larger (blocks never shrink): clear the new
  // slots ourselves so they are fresh real-0 nodes.
  std::memset(static_cast<void*>(&node->children[node->childCount]), 0,
              sizeof(CodeNode) * (count - node->childCount));
  node->childCount = count;
}

CodeNode* CodeNode_AddChild(CodeNode* node, int32_t position) {
  CodeNode_SetChildCount(node, node->childCount + 1);
  CodeNode* child = &node->children[node->childCount - 1];
  CodeNode_Init(child, position);
  return child;
}
