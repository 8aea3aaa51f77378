// Compiling a code unit from its source text, the compile-error text, and
// running a compiled unit on the tree interpreter.
#include "Code/Code_Phase_Compile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"
#include "Value/Value_Error.h"
#include "Code/Code_Fold.h"
#include "Code/Code_Interp.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Phase_Resolve.h"
#include "Code/Code_Phase_Services.h"
#include "Code/VM_Gen.h"
#include "Platform/MemoryManager.h"

AreaState<CodeCompile, "Code"> Code_Compile;

void Code_SetOldExec(bool on) { VX_OWN(Code_Compile).oldExec = on; }

namespace {
// Characters of the source quoted on each side of an error's place.
constexpr int32_t kQuoteHalf = 120;
}  // namespace

void Code_Error_Compile(CCode* code, int32_t position, const char* message) {
  // (Full-screen mode would be left here, so that the error can be seen.)
  if (Code_PendingError) return;  // only the first error of a compilation or run counts
  VX_OWN(Code_Pending).pendingError = true;
  const char* text = CCode::GetText(code);
  if (!text) text = "";
  int32_t length = static_cast<int32_t>(std::strlen(text));
  if (position < 0) position = 0;
  if (position > length) position = length;
  int line = 1;
  int column = 0;
  int32_t lineStart = 0;
  for (int32_t i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
      lineStart = i + 1;
    } else if (text[i] != '\r') {
      ++column;
    }
  }
  int32_t lineEnd = position;
  while (lineEnd < length && text[lineEnd] != '\n') ++lineEnd;
  if (!message) message = "";
  bool program = code && code->m_kind == CODE_PROGRAM;
  // A very long line is quoted around the error's place only, so that the
  // message and the position always fit the error report.
  int32_t quoteStart = program ? lineStart : 0, quoteEnd = program ? lineEnd : length;
  const int32_t at = program ? lineStart + column : position;
  const char* before = "";
  const char* after = "";
  if (quoteEnd - quoteStart > 2 * kQuoteHalf) {
    if (at - quoteStart > kQuoteHalf) {
      quoteStart = at - kQuoteHalf;
      before = "...";
    }
    if (quoteEnd - at > kQuoteHalf) {
      quoteEnd = at + kQuoteHalf;
      after = "...";
    }
  }
  size_t size = std::strlen(message) + static_cast<size_t>(quoteEnd - quoteStart) + 128;
  char* out = static_cast<char*>(MEM_ALLOC(size));
  if (program) {
    std::snprintf(out, size, "Error in code at line %d:\n   %s%.*s%s\n\nat position %d: %s", line, before,
                  quoteEnd - quoteStart, text + quoteStart, after, column + 1, message);
  } else {
    std::snprintf(out, size, "Error in expression: %s%.*s%s\n position %d: %s", before, quoteEnd - quoteStart,
                  text + quoteStart, after, column + 1, message);
  }
  Value_Error_SetLast(out);
  MemoryManager_Free(out);
}

bool CCode::Compile(CCode* code, const char* name) {
  // The unit's name, with every white-space character made "_".
  char* copy = String_Duplicate(name ? name : "");
  for (char* p = copy; p && *p; ++p)
    if (std::isspace(static_cast<unsigned char>(*p))) *p = '_';
  MemoryManager_Free(code->m_name);
  code->m_name = copy;

  Code_ClearPendingError();
  if (code->m_compiled) {
    Code_Error_Compile(code, 0, "Internal Error: Recompiling compiled code.");
    return false;
  }
  // Bytecode that came with the data file is the compiler's output already.
  if (code->m_bytecode && !Code_OldExec) {
    code->m_compiled = true;
    return true;
  }
  ++VX_OWN(Code_Compile).compileCount;
  if (!code->m_root) code->m_root = static_cast<CodeNode*>(MEM_ALLOC(sizeof(CodeNode)));
  Phase1TokenList lex{};
  Phase2TokenList resolved{};
  bool ok = Code_Phase1_Lex(code, &lex) && Code_Phase2_Resolve(code, &lex, &resolved) &&
            (code->m_kind == CODE_PROGRAM ? Code_Phase3_ParseProgram(code, &resolved, code->m_root)
                                          : Code_Phase3_ParseExpression(code, &resolved, code->m_root)) &&
            Code_Phase4_Check(code, code->m_root);
  Code_Phase1_Free(&lex);
  Code_Phase2_Free(&resolved);
  code->m_compileFailed = !ok;
  if (!ok) return false;
  if (code->m_kind == CODE_EXPRESSION && code->m_root->kind == NODE_CONSTANT) {
    Value_Copy(&code->m_value, &code->m_root->value);
    code->m_kind = CODE_CONSTANT;
  }
  code->m_compiled = true;
  // Unless "-oldexec" is given, the tree becomes bytecode; an empty program
  // or a constant has none.
  if (!Code_OldExec && code->m_kind != CODE_CONSTANT)
    code->m_bytecode = Code_Gen_Compile(code->m_root, code->m_kind == CODE_PROGRAM, &code->m_debugInfo);
  return true;
}

void Code_FreeTree(CCode* code) {
  if (!code->m_root) return;
  CodeNode_Free(code->m_root);
  MemoryManager_Free(code->m_root);
  code->m_root = nullptr;
}

bool Code_Interp_Execute(CObjInstance* self, CObjInstance* other, CCode* code, ScriptValue* result) {
  if (!self || !other) {
    Code_Error_Compile(code, 0, "Internal Error: Executing code for nil instance.");
    return false;
  }
  // A unit whose compile error was shown does nothing: a second report
  // would only point at line 1 of the same code.
  if (code->m_compileFailed) return true;
  if (!code->m_compiled || !code->m_root) {
    Code_Error_Compile(code, 0, "Internal Error: Executing non-compiled code->");
    return false;
  }
  ScriptValue scratch = Value_MakeUndefined();
  ScriptValue* slot = result ? result : &scratch;
  bool ok = Code_Interp_Run(self, other, code, code->m_root, code->m_kind == CODE_PROGRAM, slot);
  ReleaseValue(&scratch);
  return ok;
}
