#pragma once
// What the machine's loop and its value handlers share: unaligned item
// access, the handler signature and the value handlers.
#include <cstdint>
#include <cstring>

#include "Code/VM_Exec.h"

template <class T>
inline T VM_Load(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof(T));
  return v;
}
template <class T>
inline void VM_Store(uint8_t* at, T v) {
  std::memcpy(at, &v, sizeof(T));
}
inline ScriptValue* VM_ValueAt(uint8_t* at) { return reinterpret_cast<ScriptValue*>(at); }

// Every handler takes the word, the stack top, the extra operand and the
// frame, and returns the new top; null after an error.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);

uint8_t* VM_DoPush(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPop(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoConv(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
// mul, div, rem, mod, add, sub, and, or, xor, shl, shr (by the opcode).
uint8_t* VM_DoBinary(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoNeg(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoNot(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
// slt, sle, seq, sne, sge, sgt (by the opcode).
uint8_t* VM_DoSet(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);

// The managed copy of text, or null for null.
char* VM_CopyText(const char* text);
// Frees a popped string item.
void VM_FreeText(char* text);
