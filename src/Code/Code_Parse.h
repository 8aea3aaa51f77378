#pragma once
// The parser: the compiler's third phase. Recursive descent over the resolved
// tokens into the code tree (see Code_Tree.h for the node kinds).
#include <cstdint>

#include "Code/Code_Phase_Resolve.h"
#include "Code/Code_Tree.h"

struct CCode;

// Nesting bounds. The parser recurses once per nesting level of statements
// and expressions, and the checks and the tree interpreter recurse once per
// level of the tree; both are bounded so that deep code is a compile error
// ("Code is nested too deeply.") rather than a stack overflow.
constexpr int32_t CODE_MAX_NESTING = 256;  // nested statements, parentheses, unary operators
constexpr int32_t CODE_MAX_HEIGHT = 512;   // levels of the finished tree

// A program (a sequence of statements) into root. True when no error was
// reported; after an error the partly built tree stays in root.
bool Code_Phase3_ParseProgram(CCode* code, const Phase2TokenList* list, CodeNode* root);
// A single expression into root; tokens after it are ignored; an empty text
// gives the constant 0.
bool Code_Phase3_ParseExpression(CCode* code, const Phase2TokenList* list, CodeNode* root);
