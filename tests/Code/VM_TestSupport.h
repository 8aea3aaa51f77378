#pragma once
// Hand assembly of bytecode for the machine's tests, and a run of it
// against the test world.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Code/VM_Exec.h"
#include "Code/VM_Gen.h"
#include "Code_TestWorld.h"

struct Asm {
  std::unique_ptr<VMWriteBuffer> buffer = std::make_unique<VMWriteBuffer>(16);

  Asm& W(uint32_t word) { return buffer->Emit(word), *this; }
  Asm& Op(uint8_t op, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t imm = 0) { return W(VM_Word(op, t1, t2, imm)); }
  Asm& E(int32_t v) { return Op(OP_PUSH, VT_E, 0, static_cast<uint32_t>(v)); }
  Asm& I(int32_t v) { return Op(OP_PUSH, VT_I).W(static_cast<uint32_t>(v)); }
  Asm& D(double v) { return Op(OP_PUSH, VT_D), buffer->EmitDouble(v), *this; }
  Asm& L(int64_t v) { return Op(OP_PUSH, VT_L), buffer->EmitInt64(v), *this; }
  Asm& F(float v) { return Op(OP_PUSH, VT_F), buffer->EmitFloat(v), *this; }
  Asm& B(bool v) { return Op(OP_PUSH, VT_B), buffer->EmitBool(v), *this; }
  Asm& S(const char* text) { return Op(OP_PUSH, VT_S).W(static_cast<uint32_t>(buffer->AddString(text))); }
  // A push of the variable `id` of the target held in the word.
  Asm& Var(int32_t target, int32_t id) {
    return Op(OP_PUSH, VT_V, 0, static_cast<uint32_t>(target) & 0xFFFF)
        .W(static_cast<uint32_t>(id) | VM_REF_NOINDEX | VM_REF_TARGET_WORD);
  }
  Asm& Store(int32_t target, int32_t id, uint32_t type) {
    return Op(OP_POP, VT_V, type, static_cast<uint32_t>(target) & 0xFFFF)
        .W(static_cast<uint32_t>(id) | VM_REF_NOINDEX | VM_REF_TARGET_WORD);
  }
  Asm& Call(int32_t index, int32_t argc) { return Op(OP_CALL, VT_I, 0, static_cast<uint32_t>(argc)).W(static_cast<uint32_t>(index)); }
  // A branch word to a word offset relative to itself.
  Asm& Branch(uint8_t op, int32_t words) { return W((uint32_t(op) << 24) | (static_cast<uint32_t>(words) & 0xFFFFFFu)); }
  int32_t Here() const { return buffer->Written(); }
  VMBuffer* Done() {
    buffer->Finish();
    return buffer.get();
  }
};

// The outcome of a run: the result value (undefined when none) and the
// machine's error text (empty when none).
struct VMRun {
  ScriptValue result = Value_MakeUndefined();
  std::string error;
  bool ok = false;
  ~VMRun() { ReleaseValue(&result); }
};

inline void RunCode(TestWorld& world, const VMBuffer* code, VMRun* out, TestInstance* self = nullptr) {
  if (!self) self = world.AddInstance(0);
  world.errorText.clear();
  world.stopped = false;
  out->ok = VM_Exec("test", self->Inst(), self->Inst(), code, &out->result, nullptr, nullptr);
  out->error = world.stopped ? world.errorText : "";
}
