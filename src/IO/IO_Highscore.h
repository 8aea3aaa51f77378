#pragma once
// The table of the ten best scores, kept in "hiscore.dat" in the save area:
// loaded when the built-ins are registered, saved at shutdown when a score
// was added since.
//
// "hiscore.dat", little-endian: "HISC"; u32 the file's size; then the ten
// entries, best first, each a u32 name length L (0: no name), the L name
// bytes, 0xF0 bytes up to the next multiple of 4, and an i32 score.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int HIGHSCORE_COUNT = 10;
// The longest name a file may hold.
constexpr uint32_t HIGHSCORE_NAME_MAX = 256;

// Every entry gets the name for cleared entries and score 0. It does not
// count as a change.
void Highscore_Clear();
// Enters a score below the entries with higher or equal scores; nothing when
// it beats none of the ten. name may be null (no name).
void Highscore_Add(const char* name, int32_t score);
// Position 1 (best) to 10; 0 and null (no name) outside.
int32_t Highscore_Value(int position);
const char* Highscore_Name(int position);
// Where the latest added score went in, counted from 0; -1 before any.
int Highscore_LastPosition();
// The name cleared entries get ("<nobody>" at start; null: no name).
void Highscore_SetNobody(const char* name);
// A score was added since the last load or save.
bool Highscore_Changed();

// The table in the file's form, and back. A damaged form (wrong tag, a size
// field beyond the data, a name longer than 256 bytes, an entry cut short)
// is refused whole and leaves the table as it was.
std::vector<uint8_t> Highscore_Encode();
bool Highscore_Decode(const uint8_t* data, size_t size);

// Reads "hiscore.dat" (the start-up step); clears the changed flag.
void Highscore_Load();
// Writes "hiscore.dat" when the table changed (through a temporary file
// renamed over it, so a failed write keeps the old table); clears the flag.
void Highscore_Save();
// Back to the state before the first run (tests).
void Highscore_Reset();
