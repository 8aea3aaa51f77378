#pragma once
// The bytecode format: 32-bit instruction words (opcode byte, two 4-bit type
// fields, a 16-bit immediate), an optional extra operand after the word, the
// code buffer, the debug-info entries that map code offsets to source
// positions, the listing of a code buffer and the source-line lookups.
//
// The 64-bit layout: string items (and the watch-string items of type 7) are
// full pointers, and every stack item takes a slot of 8 bytes (a whole value
// two), so that values on the stack stay aligned for the services that take
// them by pointer; a 32-bit item sits in the low half of its slot.
// VM_ItemSize is the one table of item sizes.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A block of bytes with its length: bytecode or debug-info entries. String
// constants of code compiled at run time travel with their code buffer:
// push.s with an index of `stringBase` or more names strings[index - base].
struct VMBuffer {
  VMBuffer() = default;
  // Takes a managed block of `length` bytes.
  VMBuffer(uint8_t* block, int32_t size) : length(size), data(block) {}
  virtual ~VMBuffer();
  VMBuffer(const VMBuffer&) = delete;
  VMBuffer& operator=(const VMBuffer&) = delete;

  int32_t length = 0;
  uint8_t* data = nullptr;
  char** strings = nullptr;  // managed texts, owned
  int32_t stringCount = 0;
  int32_t stringBase = INT32_MAX;
  // The machine's pre-decoded form of the code (VM_Decode.h), made at the
  // first run; owned.
  mutable std::atomic<void*> decoded{nullptr};
};

// The instructions, one row each: X(name, byte, mnemonic, handler), in the
// order of their byte's low five bits, by which the loop dispatches (its
// table of labels is built from this list: the handler of row k is
// L_handler, for the bits k). The opcodes (OP_name) and the listing's
// mnemonics (VM_OpcodeName) come from the same rows. SHARED rows are
// instructions whose low bits are another row's and which that row's
// handler tells apart by the whole word (break beside popz): an opcode and a
// mnemonic, no label of their own.
#define VM_OPCODES(X, SHARED)                                                                         \
  X(PUSH, 0xC0, "push", PUSH) X(POP, 0x41, "pop", POP) X(DUP, 0x82, "dup", DUP)                      \
  X(CONV, 0x03, "conv", CONV) X(MUL, 0x04, "mul", MUL) X(DIV, 0x05, "div", BIN)                      \
  X(REM, 0x06, "rem", BIN) X(MOD, 0x07, "mod", BIN) X(ADD, 0x08, "add", ADD) X(SUB, 0x09, "sub", SUB) \
  X(AND, 0x0A, "and", BIN) X(OR, 0x0B, "or", BIN) X(XOR, 0x0C, "xor", BIN) X(NEG, 0x0D, "neg", NEG)  \
  X(NOT, 0x0E, "not", NOT) X(SHL, 0x0F, "shl", BIN) X(SHR, 0x10, "shr", BIN)                         \
  X(SLT, 0x11, "slt", COMPARE) X(SLE, 0x12, "sle", COMPARE) X(SEQ, 0x13, "seq", COMPARE)             \
  X(SNE, 0x14, "sne", COMPARE) X(SGE, 0x15, "sge", COMPARE) X(SGT, 0x16, "sgt", COMPARE)             \
  X(B, 0xB7, "b", B) X(BT, 0xB8, "bt", BT) X(BF, 0xB9, "bf", BF) X(CALL, 0xDA, "call", CALL)         \
  X(PUSHENV, 0xBB, "pushenv", PUSHENV) X(POPENV, 0xBC, "popenv", POPENV) X(RET, 0x9D, "ret", RET)    \
  X(EXIT, 0x9E, "exit", EXIT) X(POPZ, 0x9F, "popz", POPZ)                                             \
  SHARED(BREAK, 0xFF, "break", POPZ)

enum VMOpcode : uint8_t {
#define VM_OPCODE_ENUM(name, byte, mnemonic, handler) OP_##name = byte,
  VM_OPCODES(VM_OPCODE_ENUM, VM_OPCODE_ENUM)
#undef VM_OPCODE_ENUM
};

// The list's rows stand at their byte's low five bits, all 32 of them, and
// a shared row's bits are its handler's row's.
namespace vm_detail {
#define VM_OPCODE_BYTE(name, byte, mnemonic, handler) byte,
#define VM_OPCODE_NONE(name, byte, mnemonic, handler)
inline constexpr uint8_t kOpcodeBytes[] = {VM_OPCODES(VM_OPCODE_BYTE, VM_OPCODE_NONE)};
#undef VM_OPCODE_BYTE
#undef VM_OPCODE_NONE
constexpr bool OpcodesInDispatchOrder() {
  for (uint32_t k = 0; k < sizeof kOpcodeBytes; ++k)
    if ((kOpcodeBytes[k] & 31u) != k) return false;
  return sizeof kOpcodeBytes == 32;
}
static_assert(OpcodesInDispatchOrder(), "VM_OPCODES: one row per low five bits, in their order");
#define VM_OPCODE_SHARED_CHECK(name, byte, mnemonic, handler) \
  static_assert(kOpcodeBytes[(byte) & 31u] == OP_##handler, "VM_OPCODES: a shared row's bits are its handler's");
#define VM_OPCODE_NONE(name, byte, mnemonic, handler)
VM_OPCODES(VM_OPCODE_NONE, VM_OPCODE_SHARED_CHECK)
#undef VM_OPCODE_SHARED_CHECK
#undef VM_OPCODE_NONE
}  // namespace vm_detail

enum VMType : uint8_t {
  VT_D = 0, VT_F = 1, VT_I = 2, VT_L = 3, VT_B = 4, VT_V = 5, VT_S = 6, VT_WATCH = 7, VT_E = 15,
};

constexpr uint32_t VM_OPBIT_BRANCH = 0x20, VM_OPBIT_OPERAND = 0x40, VM_OPBIT_ONETYPE = 0x80;
// The early-leave popenv of a with-block.
constexpr uint32_t VM_POPENV_EARLY = 0xBCF00000u;
// Break words: debugger break, step break, array index check.
constexpr uint32_t VM_BREAK_DEBUG = 0xFFFF0000u, VM_BREAK_STEP = 0xFF0F0000u, VM_BREAK_INDEXCHECK = 0xFFFFFFFFu;

// Variable reference bits. VM_REF_ADD on a pop.v.v: the value is added to
// the variable (variable += value) instead of replacing it.
constexpr uint32_t VM_REF_NOINDEX = 0x80000000u, VM_REF_INSTANCE_ID = 0x40000000u, VM_REF_TARGET_WORD = 0x20000000u,
                   VM_REF_ADD = 0x10000000u, VM_REF_ID_MASK = 0x0FFFFFFFu;

// Function index of script_execute in bytecode.
constexpr int32_t VM_SCRIPT_EXECUTE = 499999;

inline uint32_t VM_Word(uint8_t op, uint32_t t1, uint32_t t2, uint32_t imm) {
  return (uint32_t(op) << 24) | ((t2 & 15u) << 20) | ((t1 & 15u) << 16) | (imm & 0xFFFFu);
}
inline uint32_t VM_Op(uint32_t word) { return word >> 24; }
inline uint32_t VM_T1(uint32_t word) { return (word >> 16) & 15u; }
inline uint32_t VM_T2(uint32_t word) { return (word >> 20) & 15u; }
inline int32_t VM_Imm(uint32_t word) { return int16_t(word & 0xFFFFu); }
inline int32_t VM_BranchOffset(uint32_t word) { return int32_t(word << 8) >> 8; }

// Size of the extra operand that follows a word with bit 30 set, by t1.
extern const uint8_t VM_OperandSize[16];
// Size of a stack item by type (0 for types without one).
extern const uint8_t VM_ItemSize[16];

// The listing size of a type: 8 for .d and .l; 4 for .f .i .b .v .s; else 0.
int32_t VM_TypeSize(uint32_t type);
// The mnemonic of an opcode byte, or "unknown".
const char* VM_OpcodeName(uint32_t opcodeByte);
// ".d" ... ".s", ".e" for 15, "" otherwise.
const char* VM_TypeName(uint32_t type);

// Appends the listing line of the instruction at offset to out; returns the
// offset of the next instruction. strings: the code buffer (for run-time
// string constants) or null.
int32_t VM_DisassembleInstruction(const uint8_t* code, int32_t offset, std::string* out,
                                  const VMBuffer* strings = nullptr);
// Every instruction of the buffer.
void VM_Disassemble(const VMBuffer* code, std::string* out);

// Debug information: 8-byte entries {code offset, source position}.
struct VMDebugEntry {
  int32_t codeOffset;
  int32_t sourcePosition;
};
// The entry covering the offset (the last entry at or below it), or null.
const VMDebugEntry* VM_DebugInfo_Find(const VMBuffer* debugInfo, int32_t offset);
// The line of the entry's position (1-based, "#line NAME N" markers taken
// into account), or -1. *name (when given) becomes a managed copy of the
// marker's name, or null without a marker.
int32_t VM_GetLineNumber(const VMDebugEntry* entry, const char* source, char** name);
// The text of the entry's line, or "<unknown source line>". Valid until the
// next call.
const char* VM_GetSourceLine(const VMDebugEntry* entry, const char* source);

// The text of string constant `index` for a push.s in code (run-time string
// table first, then the data file's strings); null for an empty entry.
const char* VM_StringConstant(const VMBuffer* code, int32_t index);
// The number of entries in the data file's string table (0 before loading).
int32_t VM_DataStringCount();

// Checks bytecode from outside before it runs: every instruction within the
// buffer, every branch target on an instruction, every string index in the
// string table, every function index known, every type field usable, no
// stack shuffle. False with a message in error (size bytes).
bool VM_Validate(const VMBuffer* code, char* error, size_t size);
// VM_Validate, then a walk of every path that keeps track of what each stack
// slot holds (a number, a text pointer, a value or a with-block's record):
// every instruction must find what it reads and paths must agree where they
// meet. For code that may be hostile: the debugger's watches (with-blocks
// refused) and the data file's code units (with-blocks allowed).
bool VM_CheckStack(const VMBuffer* code, char* error, size_t size, bool withBlocks = false);
// The same, giving (when it passes) for each instruction start what the
// stack holds there, bottom first, one byte a slot: VM_STACK_NUMBER (an
// 8-byte number), _TEXT, _VALUE (16 bytes) or _WITH (a with-block's
// record); by offset / 4, empty where no instruction starts.
constexpr uint8_t VM_STACK_NUMBER = 0, VM_STACK_TEXT = 1, VM_STACK_VALUE = 2, VM_STACK_WITH = 3;
bool VM_CheckStack(const VMBuffer* code, char* error, size_t size, bool withBlocks,
                   std::vector<std::vector<uint8_t>>* stacks);
