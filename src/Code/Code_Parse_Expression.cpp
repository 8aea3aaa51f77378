// Expressions, variables and calls.
#include <algorithm>

#include "Code/Code_Parse_Internal.h"
#include "Code/Code_Phase_Services.h"

namespace {

// Applies to every call, even where the services give no argument count: 16 arguments can pass, 17
// are an error.
constexpr int32_t kMaxArguments = 16;

// Level 1 binds loosest, 6 tightest. Operators of one level have equal rank and group from the
// left: a or b and c is (a or b) and c. Bitwise operators bind tighter than comparisons, so a & b
// == c is (a & b) == c.
bool IsLevelOperator(int level, int32_t kind) {
  switch (level) {
    case 1: return kind == TOKEN_AND || kind == TOKEN_OR || kind == TOKEN_XOR;
    case 2:
      // A "=" keeps TOKEN_ASSIGN as its operator number in the tree; it isn't turned into
      // TOKEN_EQUAL, so users of binary nodes meet both.
      return kind == TOKEN_ASSIGN || kind == TOKEN_LESS || kind == TOKEN_LESS_EQUAL || kind == TOKEN_EQUAL ||
             kind == TOKEN_NOT_EQUAL || kind == TOKEN_GREATER_EQUAL || kind == TOKEN_GREATER;
    case 3: return kind == TOKEN_BIT_OR || kind == TOKEN_BIT_AND || kind == TOKEN_BIT_XOR;
    case 4: return kind == TOKEN_SHIFT_LEFT || kind == TOKEN_SHIFT_RIGHT;
    case 5: return kind == TOKEN_PLUS || kind == TOKEN_MINUS;
    case 6: return kind == TOKEN_TIMES || kind == TOKEN_DIVIDE || kind == TOKEN_DIV || kind == TOKEN_MOD;
    default: return false;
  }
}

// The parse functions here share a contract: they take the index of their first token, return the
// index where parsing goes on, and leave the height of the subtree in ctx->height. After an error
// the index only says where parsing stopped, so callers test Code_ErrorPending before they use the
// node or go on.
int32_t Code_Phase3_Operand(ParseContext* ctx, int32_t i, CodeNode* node);
int32_t ParseLevel(ParseContext* ctx, int level, int32_t i, CodeNode* node);

// The step below a binary level: the next level, or the dot chain under 6.
int32_t ParseBelow(ParseContext* ctx, int level, int32_t i, CodeNode* node) {
  if (level >= 6) return Code_Phase3_DotChain(ctx, i, node);
  return ParseLevel(ctx, level + 1, i, node);
}

// One left-associative binary level: the node built so far moves into the
// first child of each new operation node.
int32_t ParseLevel(ParseContext* ctx, int level, int32_t i, CodeNode* node) {
  i = ParseBelow(ctx, level, i, node);
  if (Code_ErrorPending()) return i;
  // Kept in a local because parsing the right operand overwrites ctx->height.
  int32_t height = ctx->height;
  while (IsLevelOperator(level, Parse_Kind(ctx, i))) {
    int32_t op = Parse_Kind(ctx, i);
    CodeNode left = {};
    // The caller holds the address of node, so the new operation must take that place; the left
    // operand is moved out first, before CodeNode_Init resets it.
    CodeNode_Move(&left, node);
    CodeNode_Init(node, left.position);
    node->kind = NODE_BINARY;
    node->id = op;
    node->value = Value_MakeReal(0);
    CodeNode_SetChildCount(node, 2);
    CodeNode_Move(&node->children[0], &left);
    CodeNode_Init(&node->children[1], Parse_Pos(ctx, i + 1));
    int32_t opIndex = i;
    i = ParseBelow(ctx, level, i + 1, &node->children[1]);
    if (Code_ErrorPending()) return i;
    // For a + b * c, with variables of height 2, the product has height 3 and the sum max(2, 3) +
    // 1 = 4. Checking at each operator stops a long flat chain as soon as it grows too high.
    height = std::max(height, ctx->height) + 1;
    if (!Parse_SetHeight(ctx, height, opIndex)) return i;
  }
  ctx->height = height;
  return i;
}

int32_t Code_Phase3_Operand(ParseContext* ctx, int32_t i, CodeNode* node) {
  CodeNode_Init(node, Parse_Pos(ctx, i));
  const Phase2Token* token = Parse_Token(ctx, i);
  switch (token->kind) {
    case RESOLVED_CONSTANT:
      node->kind = NODE_CONSTANT;
      Value_Copy(&node->value, &token->value);
      ctx->height = 1;
      return i + 1;
    case RESOLVED_FUNCTION:
      return Code_Phase3_Call(ctx, i, node);
    case RESOLVED_VARIABLE:
      return Code_Phase3_Variable(ctx, i, node);
    case TOKEN_OPEN:
      // Parentheses leave no node: the inner expression is built straight into node, with its own
      // position and height.
      i = Code_Phase3_Expression(ctx, i + 1, node);
      if (Code_ErrorPending()) return i;
      if (Parse_Kind(ctx, i) != TOKEN_CLOSE) {
        Parse_Error(ctx, i, "Symbol ) expected.");
        return i;
      }
      return i + 1;
    case TOKEN_NOT:
    case TOKEN_PLUS:
    case TOKEN_MINUS:
    case TOKEN_BIT_NOT: {
      // Chains such as - - - a recurse through the dot chain without passing
      // Code_Phase3_Expression, so they need their own nesting guard.
      ParseNesting nesting(ctx, i);
      if (!nesting.Ok()) return i;
      node->kind = NODE_UNARY;
      node->id = token->kind;
      CodeNode_SetChildCount(node, 1);
      CodeNode_Init(&node->children[0], Parse_Pos(ctx, i + 1));
      // The operand is a dot chain: -a.b negates a.b, !a == b is (!a) == b.
      int32_t next = Code_Phase3_DotChain(ctx, i + 1, &node->children[0]);
      if (Code_ErrorPending()) return next;
      // The result can be ignored, as the index returned is the same either way and the caller
      // checks for a pending error.
      Parse_SetHeight(ctx, ctx->height + 1, i);
      return next;
    }
    default:
      Parse_Error(ctx, i, "Unexpected symbol in expression.");
      return i;
  }
}

// Comma-separated expressions, each a new child of node, up to the closing
// token; a "," just before it is accepted. True with *i at the closing token;
// false, reported, with *i where the list went wrong.
bool ParseExpressionList(ParseContext* ctx, int32_t* i, CodeNode* node, int32_t close, const char* missingClose,
                         const char* missingSeparator, int32_t* height) {
  for (;;) {
    int32_t kind = Parse_Kind(ctx, *i);
    // Met on the first pass, this accepts an empty list, as in f().
    if (kind == close) return true;
    if (kind == TOKEN_END) {
      Parse_Error(ctx, *i, missingClose);
      return false;
    }
    CodeNode* item = CodeNode_AddChild(node, Parse_Pos(ctx, *i));
    *i = Code_Phase3_Expression(ctx, *i, item);
    if (Code_ErrorPending()) return false;
    *height = std::max(*height, ctx->height);
    kind = Parse_Kind(ctx, *i);
    if (kind == TOKEN_COMMA) {
      ++*i;
    } else if (kind == close) {
      return true;
    } else if (kind == TOKEN_END) {
      Parse_Error(ctx, *i, missingClose);
      return false;
    } else {
      Parse_Error(ctx, *i, missingSeparator);
      return false;
    }
  }
}

}  // namespace

// Parentheses, arguments and indices all come back through here, so this one guard bounds their
// nesting.
int32_t Code_Phase3_Expression(ParseContext* ctx, int32_t i, CodeNode* node) {
  ParseNesting nesting(ctx, i);
  if (!nesting.Ok()) return i;
  return ParseLevel(ctx, 1, i, node);
}

// The last name ends up on top: in a.b.c, a becomes child 0 of b, and b then child 0 of c.
int32_t Code_Phase3_DotChain(ParseContext* ctx, int32_t i, CodeNode* node) {
  i = Code_Phase3_Operand(ctx, i, node);
  if (Code_ErrorPending()) return i;
  int32_t height = ctx->height;
  while (Parse_Kind(ctx, i) == TOKEN_DOT) {
    if (Parse_Kind(ctx, i + 1) != RESOLVED_VARIABLE) {
      Parse_Error(ctx, i + 1, "Variable name expected.");
      return i + 1;
    }
    CodeNode left = {};
    CodeNode_Move(&left, node);
    int32_t leftHeight = height;
    int32_t dot = i;
    i = Code_Phase3_Variable(ctx, i + 1, node);
    if (Code_ErrorPending()) {
      // The left part isn't attached to the tree yet, so freeing the tree would miss it.
      CodeNode_Free(&left);
      return i;
    }
    // The node before the dot becomes the variable's instance expression.
    CodeNode_Move(&node->children[0], &left);
    // The left part sits one level below the variable, beside any indices. With a of height 2, a.b
    // has 3 and a.b.c has 4.
    height = std::max(ctx->height, leftHeight + 1);
    if (!Parse_SetHeight(ctx, height, dot)) return i;
  }
  ctx->height = height;
  return i;
}

// Child 0 is always the instance, followed by the indices in source order; the dot chain relies on
// this when it replaces child 0.
int32_t Code_Phase3_Variable(ParseContext* ctx, int32_t i, CodeNode* node) {
  CodeNode_Init(node, Parse_Pos(ctx, i));
  node->kind = NODE_VARIABLE;
  node->id = Parse_Token(ctx, i)->id;
  // No instance written: the constant -6, at the token after the name.
  CodeNode* instance = CodeNode_AddChild(node, Parse_Pos(ctx, i + 1));
  instance->kind = NODE_CONSTANT;
  Value_SetReal(&instance->value, TARGET_UNSPECIFIED);
  ++i;
  // Counts the instance constant, so a plain variable has height 2.
  int32_t height = 1;
  if (Parse_Kind(ctx, i) == TOKEN_OPEN_INDEX) {
    ++i;
    if (!ParseExpressionList(ctx, &i, node, TOKEN_CLOSE_INDEX, "Symbol ] expected.", "Symbol , or ] expected.",
                             &height))
      return i;
    ++i;
    // Three children are the instance and two indices.
    if (node->childCount > 3) {
      Parse_Error(ctx, i, "Only 1- and 2-dimensional arrays are supported.");
      return i;
    }
  }
  Parse_SetHeight(ctx, height + 1, i);
  return i;
}

int32_t Code_Phase3_Call(ParseContext* ctx, int32_t i, CodeNode* node) {
  CodeNode_Init(node, Parse_Pos(ctx, i));
  node->kind = NODE_CALL;
  node->id = Parse_Token(ctx, i)->id;
  i += 2;  // the name and its "(", which name resolution guarantees
  int32_t height = 0;
  if (!ParseExpressionList(ctx, &i, node, TOKEN_CLOSE, "Symbol ) expected.", "Symbol , or ) expected.", &height))
    return i;
  // i is at the ")".
  bool countOk = node->childCount <= kMaxArguments;
  if (countOk) {
    const CodeServices* services = Code_Services();
    // A negative count turns the range check off. Without the optional minimum and maximum
    // services the count must match exactly: if 2 is expected, 1 and 3 both fail.
    int32_t expected = services->functionArgCount(node->id);
    int32_t fewest = services->functionArgMin ? services->functionArgMin(node->id) : expected;
    int32_t most = services->functionArgMax ? services->functionArgMax(node->id) : expected;
    if (expected >= 0 && (node->childCount > most || node->childCount < fewest)) countOk = false;
  }
  if (!countOk) {
    Parse_Error(ctx, i, "Wrong number of arguments to function or script.");
    return i;
  }
  Parse_SetHeight(ctx, height + 1, i);
  return i + 1;
}
