#pragma once
// The byte streams of saved games: little-endian numbers, texts with their
// length, and script values (arrays by value, at most 32 levels deep).
// The reader never reads past its end: once a read fails every later read
// fails too, and the caller checks Ok() at the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Value/Value_Main.h"

class SaveWriter {
 public:
  void U8(uint8_t v) { m_bytes.push_back(v); }
  void U32(uint32_t v);
  void S32(int32_t v) { U32(uint32_t(v)); }
  void U64(uint64_t v);
  void F32(float v);
  void F64(double v);
  void Bool(bool v) { U8(v ? 1 : 0); }
  // A text: its length (0xFFFFFFFF for none) and its bytes.
  void Text(const char* text);
  // A value by kind: reals, texts, arrays (element by element), 64- and
  // 32-bit integers, undefined. A pointer is written as undefined (an
  // address means nothing to another run), and so is an array met again
  // inside itself.
  void Value(const ScriptValue* v);
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  void ValueAt(const ScriptValue* v, int depth, std::vector<const ScriptArray*>* open);
  std::vector<uint8_t> m_bytes;
};

class SaveReader {
 public:
  SaveReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t U8();
  uint32_t U32();
  int32_t S32() { return int32_t(U32()); }
  uint64_t U64();
  float F32();
  double F64();
  bool Bool() { return U8() != 0; }
  // A text; false (and the stream failed) when it does not fit. none is set
  // for a text written as none.
  std::string Text(bool* none = nullptr);
  // A count of items that each take at least itemSize bytes: refused (the
  // stream failed) when they cannot all be in what is left.
  uint32_t Count(size_t itemSize);
  // A value into out (released first); undefined when the stream failed.
  void Value(ScriptValue* out);
  // Marks the stream failed (a value out of its range).
  void Fail() { m_ok = false; }
  bool Ok() const { return m_ok; }
  size_t Left() const { return m_ok ? m_size - m_at : 0; }
  const uint8_t* Here() const { return m_data + m_at; }
  void Skip(size_t n);

 private:
  bool Take(void* out, size_t n);
  void ValueAt(ScriptValue* out, int depth);
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_ok = true;
};
