/*
 * Wraps script values and buffers so that a test can write, read and compare in one line. Val and
 * the pointer from Make release what they hold at the end of the scope, also when an ASSERT leaves
 * the test early.
 */
#pragma once
// Small helpers shared by the buffer tests.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Value/Value_Main.h"
#include "Platform/MemoryManager.h"

namespace buffer_test {

// A script value that releases itself.
struct Val {
  ScriptValue v = Value_MakeUndefined();
  Val() = default;
  explicit Val(double d) { v = Value_MakeReal(d); }
  explicit Val(const char* text) {
    v = Value_MakeUndefined();
    Value_SetString(&v, text);
  }
  ~Val() { ReleaseValue(&v); }
  // A copy would share the string pointer, and both destructors would release it.
  Val(const Val&) = delete;
  Val& operator=(const Val&) = delete;
  ScriptValue* p() { return &v; }
  bool IsReal() const { return v.Kind() == VALUE_REAL; }
  double Real() const { return v.real; }
  std::string Text() const { return v.Kind() == VALUE_STRING && v.str ? v.str : "<not a string>"; }
};

inline std::unique_ptr<IBuffer> Make(int32_t kind, int32_t size, int32_t alignment = 1) {
  // The fast kind has its own class; the other kinds share Buffer_Standard and differ by the kind
  // passed in.
  if (kind == BUFFER_FAST) return std::unique_ptr<IBuffer>(new Buffer_Fast(size, kind, alignment));
  return std::unique_ptr<IBuffer>(new Buffer_Standard(size, kind, alignment));
}

inline std::vector<uint8_t> Bytes(const IBuffer& b) { return {b.Data(), b.Data() + b.Size()}; }

inline int WriteReal(IBuffer& b, int type, double d) {
  ScriptValue v = Value_MakeReal(d);
  return b.Write(type, &v);
}

inline double ReadReal(IBuffer& b, int type, int* result = nullptr) {
  Val out;
  int r = b.Read(type, out.p());
  if (result) *result = r;
  // The marker -999 shows up in a comparison when the read gave no real.
  return out.v.Kind() == VALUE_REAL ? out.v.real : -999.0;
}

}  // namespace buffer_test
