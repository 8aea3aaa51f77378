#pragma once
// Shared by the statement and the expression halves of the parser.
#include "Code/Code_Parse.h"

struct ParseContext {
  CCode* code;
  const Phase2TokenList* list;
  int32_t nesting;  // current recursion depth
  int32_t height;   // height of the node the last step filled
};

// The token at index i; past the end, the list's last (end) token.
const Phase2Token* Parse_Token(const ParseContext* ctx, int32_t i);
inline int32_t Parse_Kind(const ParseContext* ctx, int32_t i) { return Parse_Token(ctx, i)->kind; }
inline int32_t Parse_Pos(const ParseContext* ctx, int32_t i) { return Parse_Token(ctx, i)->position; }
// Reports message at token i.
void Parse_Error(ParseContext* ctx, int32_t i, const char* message);
// Sets ctx->height; reports too-deep code at token i when over the bound.
bool Parse_SetHeight(ParseContext* ctx, int32_t height, int32_t i);

// Counts one level of recursion for the scope of a parse step.
class ParseNesting {
 public:
  ParseNesting(ParseContext* ctx, int32_t i);
  ~ParseNesting() { --m_ctx->nesting; }
  bool Ok() const { return m_ok; }

 private:
  ParseContext* m_ctx;
  bool m_ok;
};

// Every step: (context, token index, node to fill) -> index of the first
// token after what was parsed.
int32_t Code_Phase3_Statement(ParseContext* ctx, int32_t i, CodeNode* node);
int32_t Code_Phase3_Expression(ParseContext* ctx, int32_t i, CodeNode* node);
int32_t Code_Phase3_DotChain(ParseContext* ctx, int32_t i, CodeNode* node);
int32_t Code_Phase3_Variable(ParseContext* ctx, int32_t i, CodeNode* node);
int32_t Code_Phase3_Call(ParseContext* ctx, int32_t i, CodeNode* node);
