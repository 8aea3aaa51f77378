#pragma once
// The bytecode generator: one pass over a checked code tree into a growable
// code buffer, with a compile-time model of the types on the machine's
// stack, conversions where an operation needs a type, and forward branches
// patched when their label is placed.
#include <cstdint>

#include "Code/Code_Tree.h"
#include "Code/VM_Format.h"

// The growable code buffer the generator writes. While it is written,
// `length` is the capacity; Finish makes it the number of bytes written.
struct VMWriteBuffer : VMBuffer {
  explicit VMWriteBuffer(int32_t capacity);
  void EnsureRoom(int32_t bytes);
  void Emit(uint32_t word);
  void Emit(uint32_t word, uint32_t operand);
  void EmitDouble(double d);
  void EmitFloat(float f);
  void EmitInt(int32_t i);
  void EmitInt64(int64_t i);
  void EmitBool(bool b);
  int32_t Written() const { return static_cast<int32_t>(write - data); }
  // The run-time string index of text (added once per unit).
  int32_t AddString(const char* text);
  void Finish() { length = Written(); }

  uint8_t* write;
};

// Compiles a program (kind 1) or an expression (kind 2) tree into bytecode.
// Returns the code buffer, or null when the code is empty (an empty
// program); the caller owns it. *debugInfo (when asked) receives the
// debug-info entries, one per statement, or null.
VMBuffer* Code_Gen_Compile(const CodeNode* root, bool program, VMBuffer** debugInfo = nullptr);

// The hidden local a return inside a repeat, switch or with-block parks
// its value in while the statement's stack items are dropped.
constexpr int32_t VM_RETURN_LOCAL_ID = 0x0FFFFFFF;
