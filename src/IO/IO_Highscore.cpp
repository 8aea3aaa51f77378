/*
 * Keeps ten scores in descending order in one file-local table and converts that table to and from
 * the bytes stored on disk. Adding a score shifts the lower entries down and sets the changed
 * flag, which decides whether a save writes anything; loading and saving clear it. Each entry owns
 * its name string, so code that replaces an entry has to free or move the old one.
 */
#include "IO/IO_Highscore.h"

#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "IO/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr const char* kFileName = "hiscore.dat";
constexpr uint8_t kPadding = 0xF0;

struct Entry {
  char* name = nullptr;  // managed, or null
  int32_t score = 0;
};

struct State {
  Entry table[HIGHSCORE_COUNT];
  char* nobody = nullptr;
  // Kept apart from the pointer because null is a valid choice meaning no name.
  bool nobodySet = false;  // false: "<nobody>"
  int last = -1;
  bool changed = false;
};
State s;

const char* Nobody() { return s.nobodySet ? s.nobody : "<nobody>"; }

// Copies before freeing, so name may be the entry's own string.
void SetName(Entry* e, const char* name) {
  char* copy = String_Duplicate(name);
  MemoryManager_Free(e->name);
  e->name = copy;
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void Highscore_Clear() {
  for (Entry& e : s.table) {
    SetName(&e, Nobody());
    e.score = 0;
  }
}

void Highscore_Add(const char* name, int32_t score) {
  // Walks past equal scores too, so a tie goes below the older entry: adding 70 to 90, 70, 50
  // gives p = 2.
  int p = 0;
  while (p < HIGHSCORE_COUNT && s.table[p].score >= score) ++p;
  if (p == HIGHSCORE_COUNT) return;
  s.last = p;
  // The last entry falls off the table, and its name must be freed before the shift overwrites the
  // pointer.
  MemoryManager_Free(s.table[HIGHSCORE_COUNT - 1].name);
  for (int i = HIGHSCORE_COUNT - 1; i > p; --i) s.table[i] = s.table[i - 1];
  // Assigned without freeing: after the shift, the old pointer here belongs to the entry below.
  s.table[p].name = String_Duplicate(name);
  s.table[p].score = score;
  s.changed = true;
}

int32_t Highscore_Value(int position) {
  return position >= 1 && position <= HIGHSCORE_COUNT ? s.table[position - 1].score : 0;
}

const char* Highscore_Name(int position) {
  return position >= 1 && position <= HIGHSCORE_COUNT ? s.table[position - 1].name : nullptr;
}

int Highscore_LastPosition() { return s.last; }

void Highscore_SetNobody(const char* name) {
  char* copy = String_Duplicate(name);
  MemoryManager_Free(s.nobody);
  s.nobody = copy;
  s.nobodySet = true;
}

bool Highscore_Changed() { return s.changed; }

std::vector<uint8_t> Highscore_Encode() {
  std::vector<uint8_t> out = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
  for (const Entry& e : s.table) {
    const uint32_t n = e.name ? uint32_t(std::strlen(e.name)) : 0;
    PutU32(&out, n);
    out.insert(out.end(), e.name, e.name + n);
    // Fills up to a multiple of four: a length of 5 adds 3 bytes, a length of 8 none.
    out.insert(out.end(), (4 - n % 4) % 4, kPadding);
    PutU32(&out, uint32_t(e.score));
  }
  // The total is known only now, so it replaces the four zero bytes reserved after the tag.
  const uint32_t size = uint32_t(out.size());
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(size >> (8 * i));
  return out;
}

bool Highscore_Decode(const uint8_t* data, size_t size) {
  if (!data || size < 8 || std::memcmp(data, "HISC", 4) != 0 || GetU32(data + 4) > size) return false;
  // Everything is read and checked before the table changes.
  std::string names[HIGHSCORE_COUNT];
  bool hasName[HIGHSCORE_COUNT] = {};
  int32_t scores[HIGHSCORE_COUNT];
  size_t at = 8;
  for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
    // The checks keep at no greater than size, so this unsigned subtraction cannot wrap.
    if (size - at < 4) return false;
    const uint32_t n = GetU32(data + at);
    at += 4;
    // Rounds up to a multiple of four, 5 to 8; the next test also asks for the 4 bytes of the
    // score behind the name.
    const size_t padded = (size_t(n) + 3) / 4 * 4;
    if (n > HIGHSCORE_NAME_MAX || size - at < padded + 4) return false;
    hasName[i] = n > 0;
    names[i].assign(reinterpret_cast<const char*>(data + at), n);
    at += padded;
    scores[i] = int32_t(GetU32(data + at));
    at += 4;
  }
  for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
    SetName(&s.table[i], hasName[i] ? names[i].c_str() : nullptr);
    s.table[i].score = scores[i];
  }
  return true;
}

void Highscore_Load() {
  size_t size = 0;
  uint8_t* data = LoadSave_ReadSaveFile(kFileName, &size);
  // When the data is null or refused, the table simply keeps what it had.
  Highscore_Decode(data, size);
  MemoryManager_Free(data);
  s.changed = false;
}

void Highscore_Save() {
  if (!s.changed) return;
  const std::vector<uint8_t> bytes = Highscore_Encode();
  LoadSave_WriteSaveFile(kFileName, bytes.data(), bytes.size());  // a failure is said once
  s.changed = false;
}

void Highscore_Reset() {
  // The names have to be freed before the assignment below drops their pointers.
  for (Entry& e : s.table) MemoryManager_Free(e.name);
  MemoryManager_Free(s.nobody);
  s = {};
}
