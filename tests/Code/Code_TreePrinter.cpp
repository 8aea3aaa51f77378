/*
 * Turns a code tree into one line of text by walking it depth first. The entry point hands one
 * output string down through the whole walk, and each step appends to it, so nothing is joined up
 * afterwards. Printing a node picks its form by kind; the list form writes a bracket, the head and
 * then the children, which leads back to printing a node. Variable names come from the installed
 * code services, so those must be in place before a tree with variables is printed.
 */
#include "Code_TreePrinter.h"

#include <cstdio>

#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Services.h"

namespace {

const char* OperatorText(int32_t op) {
  switch (op) {
    case TOKEN_ASSIGN: return "=";
    case TOKEN_ADD_ASSIGN: return "+=";
    case TOKEN_SUB_ASSIGN: return "-=";
    case TOKEN_MUL_ASSIGN: return "*=";
    case TOKEN_DIV_ASSIGN: return "/=";
    case TOKEN_OR_ASSIGN: return "|=";
    case TOKEN_AND_ASSIGN: return "&=";
    case TOKEN_XOR_ASSIGN: return "^=";
    case TOKEN_AND: return "&&";
    case TOKEN_OR: return "||";
    case TOKEN_NOT: return "!";
    case TOKEN_LESS: return "<";
    case TOKEN_LESS_EQUAL: return "<=";
    case TOKEN_EQUAL: return "==";
    case TOKEN_NOT_EQUAL: return "!=";
    case TOKEN_GREATER_EQUAL: return ">=";
    case TOKEN_GREATER: return ">";
    case TOKEN_PLUS: return "+";
    case TOKEN_MINUS: return "-";
    case TOKEN_TIMES: return "*";
    case TOKEN_DIVIDE: return "/";
    case TOKEN_DIV: return "div";
    case TOKEN_MOD: return "mod";
    case TOKEN_XOR: return "^^";
    case TOKEN_BIT_OR: return "|";
    case TOKEN_BIT_AND: return "&";
    case TOKEN_BIT_XOR: return "^";
    case TOKEN_BIT_NOT: return "~";
    case TOKEN_SHIFT_LEFT: return "<<";
    case TOKEN_SHIFT_RIGHT: return ">>";
    default: return "?";
  }
}

// Strings are quoted but not escaped, and a null text prints the same as an empty one, as a pair
// of quotes.
std::string ValueText(const ScriptValue& v) {
  char buffer[64];
  if (v.kind == VALUE_REAL) {
    std::snprintf(buffer, sizeof buffer, "%.17g", v.real);
    double back = 0;
    // The shortest form that reads back the same.
    for (int digits = 1; digits <= 17; ++digits) {
      // With 0.1, one digit already reads back equal, so the result is 0.1 and not
      // 0.10000000000000001.
      std::snprintf(buffer, sizeof buffer, "%.*g", digits, v.real);
      std::sscanf(buffer, "%lf", &back);
      // A NaN never equals itself, so the loop runs through all 17 digits and the last text
      // written is returned.
      if (back == v.real) break;
    }
    return buffer;
  }
  if (v.kind == VALUE_STRING) return v.str ? "\"" + std::string(v.str) + "\"" : "\"\"";
  std::snprintf(buffer, sizeof buffer, "<kind %u>", v.kind);
  return buffer;
}

std::string Name(int32_t id) {
  const char* name = Code_Services()->variableName(id);
  return name ? name : "?";
}

// Declared ahead because Children and Print call each other.
void Print(const CodeNode* n, bool pos, std::string& out);

// The head: the node's word, ":position" when asked, then its details.
void Head(const CodeNode* n, bool pos, const std::string& head, std::string& out) {
  // Splits at the first blank only, so blanks inside a quoted text stay in the details: const "a
  // b" at position 5 becomes const:5 "a b".
  size_t blank = head.find(' ');
  out += head.substr(0, blank);
  if (pos) out += ":" + std::to_string(n->position);
  if (blank != std::string::npos) out += head.substr(blank);
}

void Children(const CodeNode* n, bool pos, std::string& out, int32_t from = 0) {
  for (int32_t i = from; i < n->childCount; ++i) {
    out += ' ';
    Print(&n->children[i], pos, out);
  }
}

void List(const CodeNode* n, bool pos, const std::string& head, std::string& out, int32_t from = 0) {
  out += '(';
  Head(n, pos, head, out);
  Children(n, pos, out, from);
  out += ')';
}

void Print(const CodeNode* n, bool pos, std::string& out) {
  switch (n->kind) {
    // Kinds passed straight to Head print as a bare word, without brackets or children.
    case NODE_EMPTY_PROGRAM: Head(n, pos, "empty-program", out); return;
    case NODE_EMPTY: Head(n, pos, "empty", out); return;
    case NODE_CONSTANT: List(n, pos, "const " + ValueText(n->value), out); return;
    case NODE_CALL: List(n, pos, "call#" + std::to_string(n->id), out); return;
    case NODE_VARIABLE: List(n, pos, "var " + Name(n->id), out); return;
    case NODE_VARIABLE_CONST:
      out += '(';
      // The instance is printed as its raw number after the name, as in (var8 x -6).
      Head(n, pos, "var8 " + Name(n->id) + " " + std::to_string(n->instance), out);
      out += ')';
      return;
    case NODE_IF: List(n, pos, "if", out); return;
    case NODE_WHILE: List(n, pos, "while", out); return;
    case NODE_DO_UNTIL: List(n, pos, "do", out); return;
    case NODE_FOR: List(n, pos, "for", out); return;
    case NODE_REPEAT: List(n, pos, "repeat", out); return;
    case NODE_EXIT: Head(n, pos, "exit", out); return;
    case NODE_BREAK: Head(n, pos, "break", out); return;
    case NODE_CONTINUE: Head(n, pos, "continue", out); return;
    case NODE_WITH: List(n, pos, "with", out); return;
    case NODE_RETURN: List(n, pos, "return", out); return;
    case NODE_SWITCH: List(n, pos, "switch", out); return;
    case NODE_CASE: List(n, pos, "case", out); return;
    case NODE_CASE_CONST: List(n, pos, "case-const", out); return;
    case NODE_DEFAULT: Head(n, pos, "default", out); return;
    // Declared names are held as child nodes, but they print as plain names and not as nested
    // lists. With positions each name carries its own, for example (vardecl:0 a:4 b:7).
    case NODE_VAR:
    case NODE_GLOBALVAR:
      out += '(';
      Head(n, pos, n->kind == NODE_VAR ? "vardecl" : "globalvar", out);
      for (int32_t i = 0; i < n->childCount; ++i) {
        out += " " + Name(n->children[i].id);
        if (pos) out += ":" + std::to_string(n->children[i].position);
      }
      out += ')';
      return;
    case NODE_ASSIGN: List(n, pos, OperatorText(n->id), out); return;
    case NODE_BLOCK: List(n, pos, "block", out); return;
    // The u prefix keeps a negation, u-, apart from a subtraction, -.
    case NODE_UNARY: List(n, pos, std::string("u") + OperatorText(n->id), out); return;
    // An assignment node already prints as =, so a comparison using the same token needs another
    // word.
    case NODE_BINARY: List(n, pos, n->id == TOKEN_ASSIGN ? "eq" : OperatorText(n->id), out); return;
    // An unlisted kind still shows its number and children, so it stands out in a failing
    // comparison.
    default: List(n, pos, "kind" + std::to_string(n->kind), out); return;
  }
}

}  // namespace

std::string Code_TreeText(const CodeNode* node, bool withPositions) {
  std::string out;
  Print(node, withPositions, out);
  return out;
}
