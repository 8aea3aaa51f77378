// Node ownership: copies are deep, moves leave the source empty, and a reset
// frees the children but keeps id, instance and value.
#include "Code/Code_Tree.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CodeTree, CopyIsDeepMoveEmptiesAndInitKeepsTheNodeFields) {
  CodeNode root{};
  CodeNode_Init(&root, 3);
  root.kind = NODE_BINARY;
  root.id = 210;
  CodeNode* left = CodeNode_AddChild(&root, 4);
  left->kind = NODE_CONSTANT;
  Value_SetString(&left->value, "text");
  CodeNode* right = CodeNode_AddChild(&root, 9);
  right->kind = NODE_CONSTANT;
  Value_SetReal(&right->value, 2);

  CodeNode copy{};
  CodeNode_Copy(&copy, &root);
  ASSERT_EQ(copy.childCount, 2);
  EXPECT_NE(copy.children[0].value.str, root.children[0].value.str);  // the text was duplicated
  CodeNode moved{};
  CodeNode_Move(&moved, &root);
  EXPECT_EQ(root.kind, NODE_EMPTY);
  EXPECT_EQ(root.childCount, 0);
  EXPECT_EQ(root.children, nullptr);
  CodeNode_Free(&moved);
  EXPECT_STREQ(copy.children[0].value.str, "text");
  EXPECT_EQ(copy.children[1].position, 9);

  copy.instance = 40000;
  Value_SetReal(&copy.value, 7);
  CodeNode_Init(&copy, 11);
  EXPECT_EQ(copy.kind, NODE_EMPTY);
  EXPECT_EQ(copy.childCount, 0);
  EXPECT_EQ(copy.position, 11);
  EXPECT_EQ(copy.id, 210);
  EXPECT_EQ(copy.instance, 40000);
  EXPECT_EQ(copy.value.real, 7);
  CodeNode_Free(&copy);
}

TEST(CodeTree, ChildSlotsReusedAfterShrinkingStartEmpty) {
  CodeNode node{};
  for (int i = 0; i < 5; ++i) Value_SetString(&CodeNode_AddChild(&node, i)->value, "x");
  CodeNode_SetChildCount(&node, 2);
  CodeNode* again = CodeNode_AddChild(&node, 7);  // a slot of the old, larger block
  EXPECT_EQ(again->childCount, 0);
  EXPECT_EQ(again->children, nullptr);
  EXPECT_EQ(again->value.kind, VALUE_REAL);
  CodeNode_Free(&node);
}
