// Programs and statements, and the parser's entries.
#include <algorithm>

#include "Code/Code_Parse_Internal.h"
#include "Code/Code_Phase_Services.h"

namespace {

// Returned by Parse_Token when the list holds no tokens, so a step always has a token to read and
// an empty unit looks like one that ends at position 0.
const Phase2Token kEndToken = {TOKEN_END, 0, {}, 0};

// The kind accepted here is also what Code_Phase3_Assignment stores in the node's id, so a new
// operator needs a case here before it can reach the tree.
bool IsAssignOperator(int32_t kind) {
  switch (kind) {
    case TOKEN_ASSIGN:
    case TOKEN_ADD_ASSIGN:
    case TOKEN_SUB_ASSIGN:
    case TOKEN_MUL_ASSIGN:
    case TOKEN_DIV_ASSIGN:
    case TOKEN_OR_ASSIGN:
    case TOKEN_AND_ASSIGN:
    case TOKEN_XOR_ASSIGN:
      return true;
    default:
      return false;
  }
}

// Starts a statement node with children allocated at their final size; the
// position is that of the token after the keyword.
void BeginFixed(ParseContext* ctx, int32_t i, CodeNode* node, int32_t kind, int32_t children) {
  // Parse_Token clamps the index, so a keyword that is the last thing in the text still gets a
  // valid position, that of the end token.
  CodeNode_Init(node, Parse_Pos(ctx, i + 1));
  node->kind = kind;
  CodeNode_SetChildCount(node, children);
  // A sub-step may stop the parse before its siblings are reached, so every child is initialised
  // here and not left for a step that may never run.
  for (int32_t c = 0; c < children; ++c) CodeNode_Init(&node->children[c], node->position);
}

// Statements up to the closing "}" / "end" (the opening token is at i).
// Reaching the end of the text gives "Symbol  } expected.".
int32_t ParseStatementList(ParseContext* ctx, int32_t i, CodeNode* node, int32_t* height) {
  // *height only grows, so a caller passes 0 or the height of what it has already parsed; a switch
  // passes in the height of its expression. Each round either consumes at least one token or
  // leaves an error pending, which ends the loop.
  for (;;) {
    int32_t kind = Parse_Kind(ctx, i);
    if (kind == TOKEN_END_BLOCK) return i + 1;
    // Tested before the statement step, which would otherwise report its own end-of-code message
    // for this token.
    if (kind == TOKEN_END) {
      Parse_Error(ctx, i, "Symbol  } expected.");
      return i;
    }
    CodeNode* child = CodeNode_AddChild(node, Parse_Pos(ctx, i));
    i = Code_Phase3_Statement(ctx, i, child);
    // After an error ctx->height may still belong to an earlier node, so it must not be folded in.
    if (Code_ErrorPending()) return i;
    *height = std::max(*height, ctx->height);
  }
}

// Height counts the block itself: "{ }" gives 0 + 1 = 1, and "{ exit }" gives 1 + 1 = 2.
int32_t Code_Phase3_Block(ParseContext* ctx, int32_t i, CodeNode* node) {
  CodeNode_Init(node, Parse_Pos(ctx, i + 1));
  node->kind = NODE_BLOCK;
  int32_t height = 0;
  i = ParseStatementList(ctx, i + 1, node, &height);
  if (Code_ErrorPending()) return i;
  Parse_SetHeight(ctx, height + 1, i);
  return i;
}

// Runs one sub-step into a child and folds its height into *height.
template <class Step>
bool Sub(ParseContext* ctx, int32_t* i, CodeNode* child, int32_t* height, Step step) {
  *i = step(ctx, *i, child);
  // *i has already moved to where the step stopped, so callers just return it; the pending error,
  // not the index, tells the levels above to stop.
  if (Code_ErrorPending()) return false;
  *height = std::max(*height, ctx->height);
  return true;
}

// Child 0 is the condition, child 1 the statement to run, and child 2 exists only when there is an
// "else", so the child count tells the two forms apart. An inner if takes an "else" first: in "if
// a if b x = 1 else x = 2" the else belongs to "if b".
int32_t Code_Phase3_If(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_IF, 2);
  int32_t h = 0;
  ++i;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Expression)) return i;
  if (Parse_Kind(ctx, i) == TOKEN_THEN) ++i;
  if (!Sub(ctx, &i, &node->children[1], &h, Code_Phase3_Statement)) return i;
  // Code_Phase3_Statement has already skipped any ";" after the first branch, so "if a x = 1; else
  // x = 2" still finds its else here.
  if (Parse_Kind(ctx, i) == TOKEN_ELSE) {
    CodeNode* otherwise = CodeNode_AddChild(node, Parse_Pos(ctx, i + 1));
    ++i;
    if (!Sub(ctx, &i, otherwise, &h, Code_Phase3_Statement)) return i;
  }
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

// while and with: expression, an optional "do", a statement.
int32_t ParseConditionBody(ParseContext* ctx, int32_t i, CodeNode* node, int32_t kind) {
  BeginFixed(ctx, i, node, kind, 2);
  int32_t h = 0;
  ++i;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Expression)) return i;
  // The "do" has to be consumed here, or the statement step would take it as the start of a do ...
  // until loop.
  if (Parse_Kind(ctx, i) == TOKEN_DO) ++i;
  if (!Sub(ctx, &i, &node->children[1], &h, Code_Phase3_Statement)) return i;
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

int32_t Code_Phase3_While(ParseContext* ctx, int32_t i, CodeNode* node) {
  return ParseConditionBody(ctx, i, node, NODE_WHILE);
}

int32_t Code_Phase3_With(ParseContext* ctx, int32_t i, CodeNode* node) {
  return ParseConditionBody(ctx, i, node, NODE_WITH);
}

// The children follow source order, body first and condition second, which is the reverse of what
// ParseConditionBody builds for while.
int32_t Code_Phase3_DoUntil(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_DO_UNTIL, 2);
  int32_t h = 0;
  ++i;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Statement)) return i;
  // A ";" between the body and "until" was already skipped by the statement step.
  if (Parse_Kind(ctx, i) != TOKEN_UNTIL) {
    Parse_Error(ctx, i, "Keyword until expected.");
    return i;
  }
  ++i;
  if (!Sub(ctx, &i, &node->children[1], &h, Code_Phase3_Expression)) return i;
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

// The four children are the start statement, the condition, the step statement and the body. For
// "for (i = 0; i < 3; i += 1) x = i" they are "i = 0", "i < 3", "i += 1" and "x = i".
int32_t Code_Phase3_For(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_FOR, 4);
  int32_t h = 0;
  if (Parse_Kind(ctx, i + 1) != TOKEN_OPEN) {
    Parse_Error(ctx, i + 1, "Symbol ( expected.");
    return i + 1;
  }
  i += 2;
  // As a full statement this takes its own ";" with it, so the condition starts directly at the
  // next token.
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Statement)) return i;
  if (!Sub(ctx, &i, &node->children[1], &h, Code_Phase3_Expression)) return i;
  // The condition is an expression and not a statement, so its optional ";" is skipped here.
  if (Parse_Kind(ctx, i) == TOKEN_SEMICOLON) ++i;
  if (!Sub(ctx, &i, &node->children[2], &h, Code_Phase3_Statement)) return i;
  if (Parse_Kind(ctx, i) != TOKEN_CLOSE) {
    Parse_Error(ctx, i, "Symbol ) expected.");
    return i;
  }
  ++i;
  if (!Sub(ctx, &i, &node->children[3], &h, Code_Phase3_Statement)) return i;
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

// Unlike while and with, there is no optional word between the count and the body; a "do" here
// would begin a do ... until loop as the body.
int32_t Code_Phase3_Repeat(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_REPEAT, 2);
  int32_t h = 0;
  ++i;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Expression)) return i;
  if (!Sub(ctx, &i, &node->children[1], &h, Code_Phase3_Statement)) return i;
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

// The expression step runs whatever follows the keyword, so the node has its one child even where
// the text gives no value.
int32_t Code_Phase3_Return(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_RETURN, 1);
  int32_t h = 0;
  ++i;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Expression)) return i;
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

// Only the tested expression has a child reserved; ParseStatementList appends the rest after it.
// "switch (x) { case 1: y = 2; break; }" ends with four children: x, the case label, the
// assignment and the break.
int32_t Code_Phase3_Switch(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_SWITCH, 1);
  int32_t h = 0;
  ++i;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Expression)) return i;
  if (Parse_Kind(ctx, i) != TOKEN_BEGIN) {
    Parse_Error(ctx, i, "Symbol {  expected.");
    return i;
  }
  // Case and default labels are ordinary statements among the others.
  i = ParseStatementList(ctx, i + 1, node, &h);
  if (Code_ErrorPending()) return i;
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

// The node holds just the label's expression. The statements it leads to become its siblings in
// the switch, so falling through from one label to the next needs no special form in the tree.
int32_t Code_Phase3_Case(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_CASE, 1);
  int32_t h = 0;
  ++i;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_Expression)) return i;
  if (Parse_Kind(ctx, i) != TOKEN_COLON) {
    Parse_Error(ctx, i, "Symbol : expected.");
    return i;
  }
  Parse_SetHeight(ctx, h + 1, i);
  // The colon belongs to the label and is consumed here, so the next statement starts after it.
  return i + 1;
}

// With no sub-step to run, the height is set directly to that of a leaf, and the keyword and its
// colon are skipped together.
int32_t Code_Phase3_Default(ParseContext* ctx, int32_t i, CodeNode* node) {
  BeginFixed(ctx, i, node, NODE_DEFAULT, 0);
  if (Parse_Kind(ctx, i + 1) != TOKEN_COLON) {
    Parse_Error(ctx, i + 1, "Symbol : expected.");
    return i + 1;
  }
  ctx->height = 1;
  return i + 2;
}

// var and globalvar: names up to the first token that is not a variable
// name, which is left for the next statement. Commas are optional.
int32_t ParseDeclaration(ParseContext* ctx, int32_t i, CodeNode* node, int32_t kind) {
  // Starts with no children and adds one for each name, so "var a, b c;" gives three. Without a
  // ";" a variable name that opens the next statement is taken as one more declared name.
  BeginFixed(ctx, i, node, kind, 0);
  ++i;
  while (Parse_Kind(ctx, i) == RESOLVED_VARIABLE) {
    const Phase2Token* name = Parse_Token(ctx, i);
    // Ids below 100000 are treated as builtin variables and cannot be declared; 100000 itself is
    // accepted.
    if (name->id < 100000) {
      Parse_Error(ctx, i, "Cannot redeclare a builtin variable.");
      return i;
    }
    CodeNode* child = CodeNode_AddChild(node, name->position);
    // A declared name is stored by id alone under NODE_CONSTANT, not as a variable read, so code
    // that walks the tree must look at the parent's kind before it treats this child as a value.
    child->kind = NODE_CONSTANT;
    child->id = name->id;
    ++i;
    if (Parse_Kind(ctx, i) == TOKEN_COMMA) ++i;
  }
  // Each name is a leaf of height 1, so a declaration with names has height 2, and one without,
  // such as "var;", is a leaf itself.
  ctx->height = node->childCount > 0 ? 2 : 1;
  return i;
}

int32_t Code_Phase3_Var(ParseContext* ctx, int32_t i, CodeNode* node) {
  return ParseDeclaration(ctx, i, node, NODE_VAR);
}

int32_t Code_Phase3_GlobalVar(ParseContext* ctx, int32_t i, CodeNode* node) {
  return ParseDeclaration(ctx, i, node, NODE_GLOBALVAR);
}

// The statement step comes here for every token that no other case claims. Child 0 is the target,
// child 1 the value, and the node's id is the operator's token kind, so "x += 2" stores
// TOKEN_ADD_ASSIGN there.
int32_t Code_Phase3_Assignment(ParseContext* ctx, int32_t i, CodeNode* node) {
  CodeNode_Init(node, Parse_Pos(ctx, i));
  node->kind = NODE_ASSIGN;
  CodeNode_SetChildCount(node, 2);
  CodeNode_Init(&node->children[0], node->position);
  CodeNode_Init(&node->children[1], node->position);
  int32_t h = 0;
  if (!Sub(ctx, &i, &node->children[0], &h, Code_Phase3_DotChain)) return i;
  // A dot chain can yield a node that is not a variable; such a target is refused before the
  // operator is looked at.
  if (node->children[0].kind != NODE_VARIABLE) {
    Parse_Error(ctx, i, "Variable name expected.");
    return i;
  }
  if (!IsAssignOperator(Parse_Kind(ctx, i))) {
    Parse_Error(ctx, i, "Assignment operator expected.");
    return i;
  }
  node->id = Parse_Kind(ctx, i);
  ++i;
  if (!Sub(ctx, &i, &node->children[1], &h, Code_Phase3_Expression)) return i;
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

// Builds one of three roots: NODE_EMPTY_PROGRAM for no text, the block itself for code that opens
// with "{", or an implied NODE_BLOCK around a bare run of statements.
int32_t Code_Phase3_Program(ParseContext* ctx, int32_t i, CodeNode* node) {
  CodeNode_Init(node, Parse_Pos(ctx, i));
  int32_t kind = Parse_Kind(ctx, i);
  if (kind == TOKEN_END) {
    node->kind = NODE_EMPTY_PROGRAM;
    return i;
  }
  if (kind == TOKEN_BEGIN) {
    i = Code_Phase3_Block(ctx, i, node);
    if (Code_ErrorPending()) return i;
    // The block is parsed directly and not as a statement, so no ";" is skipped after it: anything
    // but the end token after the closing "}" is reported.
    if (Parse_Kind(ctx, i) != TOKEN_END) Parse_Error(ctx, i, "Program ends before end of the code.");
    return i;
  }
  node->kind = NODE_BLOCK;
  int32_t h = 0;
  while (Parse_Kind(ctx, i) != TOKEN_END) {
    CodeNode* child = CodeNode_AddChild(node, Parse_Pos(ctx, i));
    if (!Sub(ctx, &i, child, &h, Code_Phase3_Statement)) return i;
  }
  Parse_SetHeight(ctx, h + 1, i);
  return i;
}

}  // namespace

// Steps look ahead with i + 1 and i + 2 and rely on this clamp in place of bounds checks. With 3
// tokens, index 5 gives token 2 and index -1 gives token 0.
const Phase2Token* Parse_Token(const ParseContext* ctx, int32_t i) {
  if (ctx->list->count <= 0) return &kEndToken;
  if (i < 0) i = 0;
  if (i >= ctx->list->count) i = ctx->list->count - 1;
  return &ctx->list->tokens[i];
}

// Reporting does not unwind anything. The error stays pending in the services, and each step has
// to check Code_ErrorPending and return.
void Parse_Error(ParseContext* ctx, int32_t i, const char* message) {
  Code_ReportError(ctx->code, Parse_Pos(ctx, i), message);
}

// The height is stored even when it is over the bound, and a height equal to CODE_MAX_HEIGHT still
// passes. Callers in this parser half may ignore the result because the reported error stops the
// parse at the next check.
bool Parse_SetHeight(ParseContext* ctx, int32_t height, int32_t i) {
  ctx->height = height;
  if (height <= CODE_MAX_HEIGHT) return true;
  Parse_Error(ctx, i, "Code is nested too deeply.");
  return false;
}

// The count goes up even when the bound is passed, because the destructor always takes one off.
// Nesting limits the parser's own recursion on the way down, while the height limits the finished
// tree on the way back up.
ParseNesting::ParseNesting(ParseContext* ctx, int32_t i) : m_ctx(ctx), m_ok(true) {
  if (++ctx->nesting > CODE_MAX_NESTING) {
    Parse_Error(ctx, i, "Code is nested too deeply.");
    m_ok = false;
  }
}

// On success node is filled, ctx->height is its height and the index returned is past any trailing
// ";". On failure an error is pending and the index is only where parsing stopped.
int32_t Code_Phase3_Statement(ParseContext* ctx, int32_t i, CodeNode* node) {
  ParseNesting nesting(ctx, i);
  if (!nesting.Ok()) return i;
  switch (Parse_Kind(ctx, i)) {
    case RESOLVED_FUNCTION: i = Code_Phase3_Call(ctx, i, node); break;
    case TOKEN_BEGIN: i = Code_Phase3_Block(ctx, i, node); break;
    case TOKEN_IF: i = Code_Phase3_If(ctx, i, node); break;
    case TOKEN_WHILE: i = Code_Phase3_While(ctx, i, node); break;
    case TOKEN_DO: i = Code_Phase3_DoUntil(ctx, i, node); break;
    case TOKEN_FOR: i = Code_Phase3_For(ctx, i, node); break;
    case TOKEN_REPEAT: i = Code_Phase3_Repeat(ctx, i, node); break;
    case TOKEN_EXIT:
    case TOKEN_BREAK:
    case TOKEN_CONTINUE:
      CodeNode_Init(node, Parse_Pos(ctx, i));  // the keyword's own position
      // The token's code serves directly as the node kind for these three, so their token and node
      // values have to agree.
      node->kind = Parse_Kind(ctx, i);
      ctx->height = 1;
      ++i;
      break;
    case TOKEN_WITH: i = Code_Phase3_With(ctx, i, node); break;
    case TOKEN_RETURN: i = Code_Phase3_Return(ctx, i, node); break;
    case TOKEN_SWITCH: i = Code_Phase3_Switch(ctx, i, node); break;
    case TOKEN_CASE: i = Code_Phase3_Case(ctx, i, node); break;
    case TOKEN_DEFAULT: i = Code_Phase3_Default(ctx, i, node); break;
    case TOKEN_VAR: i = Code_Phase3_Var(ctx, i, node); break;
    case TOKEN_GLOBALVAR: i = Code_Phase3_GlobalVar(ctx, i, node); break;
    // The token is not consumed in this case; the loop after the switch skips it along with any
    // that follow.
    case TOKEN_SEMICOLON:
      CodeNode_Init(node, Parse_Pos(ctx, i));  // the empty statement
      ctx->height = 1;
      break;
    case TOKEN_END:
      CodeNode_Init(node, Parse_Pos(ctx, i));
      Parse_Error(ctx, i, "Unexpected end of code reached.");
      return i;
    default: i = Code_Phase3_Assignment(ctx, i, node); break;
  }
  if (Code_ErrorPending()) return i;
  // A ";" after a statement is optional, and a run of them counts as one.
  while (Parse_Kind(ctx, i) == TOKEN_SEMICOLON) ++i;
  return i;
}

// Drops any earlier error first, since the result is judged by the pending error alone and a stale
// one would fail a good program. The root is initialised before parsing, so it is a valid node on
// failure too.
bool Code_Phase3_ParseProgram(CCode* code, const Phase2TokenList* list, CodeNode* root) {
  Code_ClearError();
  ParseContext ctx = {code, list, 0, 0};
  CodeNode_Init(root, Parse_Pos(&ctx, 0));
  Code_Phase3_Program(&ctx, 0, root);
  return !Code_ErrorPending();
}

bool Code_Phase3_ParseExpression(CCode* code, const Phase2TokenList* list, CodeNode* root) {
  Code_ClearError();
  ParseContext ctx = {code, list, 0, 0};
  CodeNode_Init(root, Parse_Pos(&ctx, 0));
  // An expression with no text is accepted and becomes the constant 0, without entering the
  // expression step.
  if (Parse_Kind(&ctx, 0) == TOKEN_END) {
    root->kind = NODE_CONSTANT;
    Value_SetReal(&root->value, 0);
    return true;
  }
  Code_Phase3_Expression(&ctx, 0, root);
  return !Code_ErrorPending();
}
