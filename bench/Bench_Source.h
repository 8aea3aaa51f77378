#pragma once
// Script source compiled for the tree interpreter in a benchmark: a code
// unit that is only its text and its tree.
#include <string>

#include "Code/Code_Fold.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Phase_Resolve.h"

struct SourceUnit {
  std::string text;
  CodeNode root{};
  CCode* Code() { return reinterpret_cast<CCode*>(this); }
  // The code services' unitText for such units.
  static const char* Text(CCode* code) { return reinterpret_cast<SourceUnit*>(code)->text.c_str(); }
};

// The four phases; false on a compile error.
inline bool Bench_Compile(SourceUnit* unit) {
  Phase1TokenList lex{};
  Phase2TokenList resolved{};
  bool ok = Code_Phase1_Lex(unit->Code(), &lex) && Code_Phase2_Resolve(unit->Code(), &lex, &resolved) &&
            Code_Phase3_ParseProgram(unit->Code(), &resolved, &unit->root) &&
            Code_Phase4_Check(unit->Code(), &unit->root);
  Code_Phase1_Free(&lex);
  Code_Phase2_Free(&resolved);
  return ok;
}
