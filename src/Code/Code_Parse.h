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
// Nested statements, parentheses and unary operators: each level recurses in
// the parser itself.
constexpr int32_t CODE_MAX_NESTING = 256;
// Levels of the finished tree, which every later pass walks recursively. A
// left-associative chain (a + b + c ...) is as deep as it is long, so this
// bounds the tree, leaving room for long flat chains.
constexpr int32_t CODE_MAX_HEIGHT = 2048;

// A program (a sequence of statements) into root. True when no error was
// reported; after an error the partly built tree stays in root.
bool Code_Phase3_ParseProgram(CCode* code, const Phase2TokenList* list, CodeNode* root);
// A single expression into root; tokens after it are ignored; an empty text
// gives the constant 0.
bool Code_Phase3_ParseExpression(CCode* code, const Phase2TokenList* list, CodeNode* root);
