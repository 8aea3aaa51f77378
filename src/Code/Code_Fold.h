#pragma once
// The checks: the compiler's fourth phase. One post-order walk over the code
// tree that marks the unit's local variables (-6 becomes -7 after a var
// declaration), turns variables with a constant instance and no index into
// kind 8, folds unary and binary operations on constants through the value
// operators, and marks case labels that are constants (kind 31).
#include <cstdint>

#include "Code/Code_Tree.h"

struct CCode;

// Empties the declared-locals table and walks the tree. True when no error
// was reported; the walk stops at the first error.
bool Code_Phase4_Check(CCode* code, CodeNode* root);
// Whether a variable id was declared with var in the unit being checked.
bool Code_Phase4_IsLocal(int32_t id);
// The number of ids in the declared-locals table.
int32_t Code_Phase4_LocalCount();
// The runner's shutdown step: releases the declared-locals table.
void Code_Phase4_Shutdown();
