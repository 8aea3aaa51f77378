// Fast buffers hold single unsigned bytes: no alignment, no used size, no
// type other than 1.
#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Codec.h"

Buffer_Fast::~Buffer_Fast() = default;

int Buffer_Fast::Write(int type, const ScriptValue* value) {
  if (type != BUFFER_U8) return BUFFER_ERR_FAST_TYPE;
  if (m_cursor < 0 || m_cursor >= m_size) return BUFFER_ERR_NO_ROOM;
  // The cast keeps the low 8 bits of the integer: 256 is stored as 0 and -1 as 255.
  m_data[m_cursor] = static_cast<uint8_t>(Buffer_TruncToInt32(Buffer_ValueNumber(value)));
  ++m_cursor;
  return BUFFER_OK;
}

int Buffer_Fast::Read(int type, ScriptValue* out) {
  // Set before the checks, so a refused read still leaves a real 0 in out; the cursor does not
  // move then.
  Value_SetReal(out, 0.0);
  if (type != BUFFER_U8) return BUFFER_ERR_FAST_TYPE;
  if (m_cursor < 0 || m_cursor >= m_size) return BUFFER_ERR_NO_ROOM;
  Value_SetReal(out, m_data[m_cursor]);
  ++m_cursor;
  return BUFFER_OK;
}

void Buffer_Fast::Peek(int32_t offset, int type, ScriptValue* out) {
  Value_SetReal(out, 0.0);
  // Unlike Read, a refused peek gives no error code: the caller just sees 0, the same as a stored
  // zero byte.
  if (type != BUFFER_U8 || offset < 0 || offset >= m_size) return;
  Value_SetReal(out, m_data[offset]);
}

void Buffer_Fast::Poke(int32_t offset, int type, const ScriptValue* value) {
  if (type != BUFFER_U8 || offset < 0 || offset >= m_size) return;
  m_data[offset] = static_cast<uint8_t>(Buffer_TruncToInt32(Buffer_ValueNumber(value)));
}
