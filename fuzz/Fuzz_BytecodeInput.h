#pragma once
// The input of fuzz_bytecode, shared with its seed writer: a code buffer as
// a data file or an extension hands it to the machine, with its run-time
// strings, its debug information and the source text the debug information
// points into.
//
//   u32 string base, u32 string count, that many texts each ended by a 0 byte,
//   u32 debug-info bytes, those bytes (8-byte entries: code offset, source position),
//   u32 source bytes, those bytes,
//   the code: every whole word that is left.
//
// Every count is bounded by what is left of the input, so any bytes read as
// some buffer. The built-ins the code may call: the pure families (numbers,
// texts, arrays) and the debug console's message, the same table for the
// seeds and the target, so that compiled calls keep their indices.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/VM_Format.h"
#include "Function/Function_Array.h"
#include "Function/Function_Debug.h"
#include "Function/Function_Math.h"
#include "Function/Function_String.h"
#include "Platform/MemoryManager.h"

inline void FuzzBytecode_RegisterBuiltins() {
  Function_Math_Register();
  Function_MathMore_Register();
  Function_String_Register();
  Function_Array_Register();
  Function_Debug_Register();
}

struct FuzzBytecodeInput {
  int32_t stringBase = INT32_MAX;
  std::vector<std::string> strings;
  std::string debugInfo;
  std::string source;
  std::string code;
};

inline void FuzzBytecode_PutU32(std::string* out, uint32_t v) { out->append(reinterpret_cast<const char*>(&v), 4); }

inline std::string FuzzBytecode_Write(const FuzzBytecodeInput& in) {
  std::string out;
  FuzzBytecode_PutU32(&out, uint32_t(in.stringBase));
  FuzzBytecode_PutU32(&out, uint32_t(in.strings.size()));
  for (const std::string& s : in.strings) out.append(s.c_str(), std::strlen(s.c_str()) + 1);
  FuzzBytecode_PutU32(&out, uint32_t(in.debugInfo.size()));
  out += in.debugInfo;
  FuzzBytecode_PutU32(&out, uint32_t(in.source.size()));
  out += in.source;
  out += in.code;
  return out;
}

// Reads what the bytes hold; a count past the end takes what is left.
inline FuzzBytecodeInput FuzzBytecode_Read(const uint8_t* data, size_t size) {
  FuzzBytecodeInput in;
  size_t at = 0;
  auto u32 = [&]() -> uint32_t {
    uint32_t v = 0;
    if (size - at >= 4) std::memcpy(&v, data + at, 4);
    at += size - at >= 4 ? 4 : size - at;
    return v;
  };
  auto bytes = [&](uint32_t n) {
    const size_t take = n < size - at ? n : size - at;
    std::string s(reinterpret_cast<const char*>(data + at), take);
    at += take;
    return s;
  };
  in.stringBase = int32_t(u32() & 0x7FFFFFFFu);  // from 0 up, as the machine sets it
  const uint32_t count = u32();
  for (uint32_t i = 0; i < count && at < size; ++i) {
    const void* end = std::memchr(data + at, 0, size - at);
    const size_t n = end ? size_t(static_cast<const uint8_t*>(end) - (data + at)) : size - at;
    in.strings.emplace_back(reinterpret_cast<const char*>(data + at), n);
    at += end ? n + 1 : n;
  }
  in.debugInfo = bytes(u32());
  in.source = bytes(u32());
  in.code = bytes(uint32_t(size - at));
  return in;
}

// A managed copy as a buffer of the machine (null for no bytes).
inline VMBuffer* FuzzBytecode_Buffer(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  return new VMBuffer(block, int32_t(bytes.size()));
}
