#include "Session/Session_ReleaseMode.h"

namespace {
constexpr int MAX_BINDERS = 16;
ReleaseModeBinder g_binders[MAX_BINDERS] = {};
int g_binderCount = 0;
bool g_checking = true;
}  // namespace

void Run_AddReleaseModeBinder(ReleaseModeBinder binder) {
  if (!binder || g_binderCount == MAX_BINDERS) return;
  for (int i = 0; i < g_binderCount; ++i) {
    if (g_binders[i] == binder) return;
  }
  g_binders[g_binderCount++] = binder;
}

void Run_SetReleaseMode(bool checking) {
  g_checking = checking;
  for (int i = 0; i < g_binderCount; ++i) g_binders[i](checking);
}

bool Run_ArgumentChecking() { return g_checking; }
