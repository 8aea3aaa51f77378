#include "Session/Session_ReleaseMode.h"

namespace {
constexpr int MAX_BINDERS = 16;
struct State {
  bool checking = true;
};
State s;
// The families' binders, added as each family registers: wiring for the
// process, which a reset leaves in place.
struct Kept {
  ReleaseModeBinder binders[MAX_BINDERS] = {};
  int binderCount = 0;
};
Kept kept;
}  // namespace

void Run_AddReleaseModeBinder(ReleaseModeBinder binder) {
  if (!binder || kept.binderCount == MAX_BINDERS) return;
  for (int i = 0; i < kept.binderCount; ++i) {
    if (kept.binders[i] == binder) return;
  }
  kept.binders[kept.binderCount++] = binder;
}

void Run_SetReleaseMode(bool checking) {
  s.checking = checking;
  for (int i = 0; i < kept.binderCount; ++i) kept.binders[i](checking);
}

bool Run_ArgumentChecking() { return s.checking; }
