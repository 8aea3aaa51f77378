#pragma once
// Every area's reset, in one table: a game's restart (the start of each
// turn), the data-file fuzz target after each input and the tests' game
// fixtures call it rather than lists of their own. Each row restores one
// area's state to what it was before a game was loaded; what an area keeps
// for the whole process (hooks filled at start-up, the command line, caches)
// its reset names, and keeps in records of their own (`kept`, `...Kept`).
// Every area has one row; a new area adds its row here.
#include <span>

struct AreaReset {
  const char* area;  // the folder under src/
  void (*reset)();   // null: a restart resets nothing of the area
  // What the reset leaves and why; for a row without a reset, "nothing to
  // reset" (the area defines no writable state) or "kept for the process,
  // because ..." (scripts/state-writers holds the table against the areas'
  // objects: an area with state and no row, or "nothing to reset" for an
  // area that has some, fails the state_writers test).
  const char* note;
};

// The rows in the order they run: the top layer first, so that nothing
// freed is still held by an area above it (the rooms hold instances, the
// instances objects and sprites, everything the data file's bytes).
std::span<const AreaReset> Run_AreaResets();

// Runs every row in order.
void Run_ResetAreas();
