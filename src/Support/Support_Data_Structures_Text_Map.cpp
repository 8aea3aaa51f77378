// The map text form: the entries in iteration order, each "T:KEY:VALUE",
// joined by commas (an empty map gives an empty text).
//
//   T      "0".."3": 2 x (the value is a string) + (the key is a string), a
//          string being a value whose whole kind word is 1
//   field  a string: each byte as two uppercase hexadecimal digits;
//          anything else: its 8 payload bytes as a 64-bit little-endian
//          number, two digits per byte from the most significant down,
//          stopping once the bytes still to come are all zero (real 0 gives
//          an empty field, 1 gives 3FF0)
//
// Marks are lost on the way (a marked handle is written as its plain real),
// and every kind but a string comes back as a real.
#include <cstring>

#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Stream.h"

namespace {

bool PutChar(CStream* s, char c) { return s->Write(&c, 1) == 1; }

bool PutByte(CStream* s, uint8_t b) {
  char digits[2] = {STREAM_HEX_DIGITS[b >> 4], STREAM_HEX_DIGITS[b & 15]};
  return s->Write(digits, 2) == 2;
}

bool PutField(CStream* s, const ScriptValue* v) {
  bool ok = true;
  if (v->kind == VALUE_STRING) {
    if (v->str)
      for (const char* p = v->str; ok && *p; ++p) ok = PutByte(s, static_cast<uint8_t>(*p));
    return ok;
  }
  uint64_t bits = static_cast<uint64_t>(v->v64);
  for (int i = 7; ok && i >= 0; --i) {
    uint64_t still = i == 7 ? bits : bits & ((uint64_t{1} << (8 * (i + 1))) - 1);
    if (still == 0) break;
    ok = PutByte(s, static_cast<uint8_t>(bits >> (8 * i)));
  }
  return ok;
}

// Reads one field up to a colon, comma or the end into *out (which owns
// nothing); false for a character that is no hexadecimal digit, an odd
// number of digits or a number of more than 8 bytes. An empty string field
// gives "", so that an empty key comes back as the key it was.
bool ParseField(const char** cursor, bool isString, ScriptValue* out) {
  const char* p = *cursor;
  const char* start = p;
  while (*p && *p != ':' && *p != ',') {
    if (Stream_HexValue(*p) < 0) return false;
    ++p;
  }
  size_t digits = static_cast<size_t>(p - start);
  if (digits % 2 != 0) return false;
  size_t bytes = digits / 2;
  if (isString) {
    auto* text = static_cast<char*>(MEM_ALLOC(bytes + 1));
    for (size_t i = 0; i < bytes; ++i)
      text[i] = static_cast<char>((Stream_HexValue(start[2 * i]) << 4) | Stream_HexValue(start[2 * i + 1]));
    out->str = text;
    out->flags = 0;
    out->kind = VALUE_STRING;
  } else {
    if (bytes > 8) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < bytes; ++i) {
      uint64_t b = static_cast<uint64_t>((Stream_HexValue(start[2 * i]) << 4) | Stream_HexValue(start[2 * i + 1]));
      bits |= b << (8 * (7 - i));
    }
    *out = Value_MakeReal(0.0);
    out->v64 = static_cast<int64_t>(bits);
  }
  *cursor = p;
  return true;
}

// One "T:KEY:VALUE" entry into map.
bool ParseEntry(const char** cursor, CDS_Map* map) {
  const char* p = *cursor;
  char type = *p;
  if (type < '0' || type > '3' || p[1] != ':') return false;
  p += 2;
  ScriptValue key = Value_MakeUndefined(), value = Value_MakeUndefined();
  bool ok = ParseField(&p, (type & 1) != 0, &key) && *p == ':';
  if (ok) {
    ++p;
    ok = ParseField(&p, (type & 2) != 0, &value) && (*p == ',' || *p == '\0');
  }
  if (ok) map->Append(&key, &value);
  ReleaseValue(&key);
  ReleaseValue(&value);
  *cursor = p;
  return ok;
}

}  // namespace

char* CDS_Map::WriteText() const {
  CStream s;
  bool ok = true;
  for (DsMapNode* n = FirstNode(); ok && n; n = NextNode(n)) {
    const ScriptValue& key = n->entry.key;
    const ScriptValue& value = n->entry.value;
    int type = 2 * (value.kind == VALUE_STRING) + (key.kind == VALUE_STRING);
    ok = (s.position == 0 || PutChar(&s, ',')) && PutChar(&s, STREAM_HEX_DIGITS[type]) && PutChar(&s, ':') &&
         PutField(&s, &key) && PutChar(&s, ':') && PutField(&s, &value);
  }
  if (!ok) return nullptr;
  auto* text = static_cast<char*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(s.position) + 1));
  if (s.position > 0) std::memcpy(text, s.data, static_cast<size_t>(s.position));
  text[s.position] = '\0';
  return text;
}

bool CDS_Map::ReadText(const char* text) {
  if (!text) text = "";
  // Read into a map of our own first: a malformed text leaves this one as
  // it was.
  auto* fresh = new CDS_Map(BucketCount());
  const char* p = text;
  bool ok = true;
  while (ok && *p) {
    ok = ParseEntry(&p, fresh);
    if (ok && *p == ',') ++p;
  }
  if (ok) {
    Assign(nullptr);  // every entry goes; structures that marks name stay
    DsMapTable* mine = table;
    table = fresh->table;
    fresh->table = mine;
  }
  delete fresh;
  return ok;
}
