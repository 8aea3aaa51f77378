/*
 * Turns numbers, texts and script values into bytes and back. Writer and reader mirror each other,
 * so a change to the layout on one side needs the same change on the other. Wider numbers go
 * through U32, and script values recurse through ValueAt, which starts each value with a kind
 * byte. On the reading side the calls share m_at and m_ok, and a failed read yields zeros or an
 * empty text rather than stale bytes.
 */
#include "Run/Run_SaveLoad_Stream.h"

#include <algorithm>
#include <cstring>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int MAX_DEPTH = 32;
constexpr uint32_t NO_TEXT = 0xFFFFFFFFu;
// These numbers are stored in the saves, so changing one would make existing saves read wrongly.
enum SavedKind : uint8_t { K_REAL = 0, K_STRING = 1, K_ARRAY = 2, K_INT64 = 3, K_INT32 = 4, K_UNDEFINED = 5 };
}  // namespace

// Lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void SaveWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
}
void SaveWriter::U64(uint64_t v) {
  for (int i = 0; i < 8; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
}
void SaveWriter::F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  U32(u);
}
void SaveWriter::F64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  U64(u);
}
void SaveWriter::Text(const char* text) {
  if (!text) {
    U32(NO_TEXT);
    return;
  }
  const size_t n = std::strlen(text);
  U32(uint32_t(n));
  m_bytes.insert(m_bytes.end(), text, text + n);
}

void SaveWriter::Value(const ScriptValue* v) {
  std::vector<const ScriptArray*> open;
  ValueAt(v, 0, &open);
}

// open holds the arrays on the path from the outermost value down to this one. An array already on
// it, or nested at depth 32, leaves the switch and is written as undefined, which ends the
// recursion.
void SaveWriter::ValueAt(const ScriptValue* v, int depth, std::vector<const ScriptArray*>* open) {
  switch (v->Kind()) {
    case VALUE_REAL:
      U8(K_REAL);
      F64(v->real);
      return;
    case VALUE_STRING:
      U8(K_STRING);
      Text(v->str);
      return;
    case VALUE_INT64:
      U8(K_INT64);
      U64(uint64_t(v->v64));
      return;
    case VALUE_INT32:
      U8(K_INT32);
      S32(v->v32);
      return;
    case VALUE_ARRAY: {
      const ScriptArray* a = v->arr;
      if (!a || depth >= MAX_DEPTH || std::find(open->begin(), open->end(), a) != open->end()) break;
      open->push_back(a);
      U8(K_ARRAY);
      U32(uint32_t(std::max(a->rowCount, 0)));
      for (int32_t r = 0; r < a->rowCount; ++r) {
        const ScriptArrayRow& row = a->rows[r];
        U32(uint32_t(std::max(row.count, 0)));
        for (int32_t c = 0; c < row.count; ++c) ValueAt(&row.values[c], depth + 1, open);
      }
      // Off the path again, so an array that occurs twice side by side is written in full both
      // times and loads as two separate arrays.
      open->pop_back();
      return;
    }
    default:
      break;
  }
  U8(K_UNDEFINED);
}

bool SaveReader::Take(void* out, size_t n) {
  // m_at never exceeds m_size, so the subtraction cannot wrap, whereas m_at + n could.
  if (!m_ok || m_size - m_at < n) {
    m_ok = false;
    std::memset(out, 0, n);
    return false;
  }
  std::memcpy(out, m_data + m_at, n);
  m_at += n;
  return true;
}

uint8_t SaveReader::U8() {
  uint8_t v;
  Take(&v, 1);
  return v;
}
uint32_t SaveReader::U32() {
  uint8_t b[4];
  Take(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint64_t SaveReader::U64() {
  // Read in a statement of its own because the operands of | have no fixed order and the low half
  // comes first.
  const uint64_t lo = U32();
  return lo | uint64_t(U32()) << 32;
}
float SaveReader::F32() {
  const uint32_t u = U32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double SaveReader::F64() {
  const uint64_t u = U64();
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::string SaveReader::Text(bool* none) {
  const uint32_t n = U32();
  if (none) *none = n == NO_TEXT;
  if (n == NO_TEXT || !m_ok) return std::string();
  if (n > Left()) {
    m_ok = false;
    return std::string();
  }
  std::string s(reinterpret_cast<const char*>(m_data + m_at), n);
  m_at += n;
  // A text holds no NUL of its own.
  if (s.find('\0') != std::string::npos) m_ok = false;
  return s;
}

uint32_t SaveReader::Count(size_t itemSize) {
  const uint32_t n = U32();
  if (!m_ok) return 0;
  // Dividing avoids an overflow in n * itemSize: with 10 bytes left and items of 4, a count of 2
  // passes and 3 fails.
  if (itemSize && n > Left() / itemSize) {
    m_ok = false;
    return 0;
  }
  return n;
}

void SaveReader::Skip(size_t n) {
  if (!m_ok || n > m_size - m_at) {
    m_ok = false;
    return;
  }
  m_at += n;
}

void SaveReader::Value(ScriptValue* out) {
  ReleaseValue(out);
  ValueAt(out, 0);
  // A failure part way leaves a half-filled array in out, which is freed here.
  if (!m_ok) ReleaseValue(out);
}

void SaveReader::ValueAt(ScriptValue* out, int depth) {
  const uint8_t kind = U8();
  // A failed read returns 0, which is also K_REAL, so the stream is tested before the kind is.
  if (!m_ok) return;
  switch (kind) {
    case K_REAL:
      Value_SetReal(out, F64());
      return;
    case K_STRING: {
      bool none = false;
      std::string s = Text(&none);
      if (m_ok) Value_SetString(out, none ? nullptr : s.c_str());
      return;
    }
    case K_INT64:
      Value_SetInt64(out, int64_t(U64()));
      return;
    case K_INT32:
      Value_SetInt32(out, S32());
      return;
    case K_UNDEFINED:
      Value_SetUndefined(out);
      return;
    case K_ARRAY: {
      if (depth >= MAX_DEPTH) break;
      // Each row takes at least the 4 bytes of its own count, and below each element at least its
      // kind byte.
      const uint32_t rows = Count(4);
      if (!m_ok || rows > uint32_t(INT32_MAX)) break;
      ScriptArray* a = ScriptArray_Create(out);
      // Attached to out before it is filled, so that Value can release it when a later read fails.
      out->arr = a;
      out->kind = VALUE_ARRAY;
      if (rows) {
        a->rows = static_cast<ScriptArrayRow*>(MEM_ALLOC(sizeof(ScriptArrayRow) * rows));
        a->rowCount = int32_t(rows);  // rows stay zero (empty) until filled, so a failure frees cleanly
      }
      for (uint32_t r = 0; r < rows && m_ok; ++r) {
        const uint32_t n = Count(1);
        if (!m_ok || n > uint32_t(INT32_MAX)) {
          m_ok = false;
          break;
        }
        ScriptArrayRow& row = a->rows[r];
        if (n) {
          row.values = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * n));  // zero bits: real 0
          row.count = int32_t(n);
        }
        for (uint32_t c = 0; c < n && m_ok; ++c) ValueAt(&row.values[c], depth + 1);
      }
      return;
    }
    default:
      break;
  }
  // Reached by an unknown kind, an array nested too deep or a row count that does not fit.
  m_ok = false;
}
