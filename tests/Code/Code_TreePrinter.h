#pragma once
// Prints a code tree as one line of nested lists, for tests:
//   (block (= (var8 x -6) (const 14)))
// Variables show their names through the code services; calls their index;
// a comparison written with "=" shows as eq.
// With positions, every node's head carries ":position".
#include <string>

#include "Code/Code_Tree.h"

std::string Code_TreeText(const CodeNode* node, bool withPositions = false);
