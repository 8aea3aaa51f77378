// Motion, timelines, collisions and saved games: empty until built.
#include "Object/Object_Motion.h"

void TimeLine_Prepare() {}
void HandleTimelines() {}
bool HandleInstanceMovement(bool) { return false; }
void HandleOther() {}
void HandleCollision() {}
bool Game_LoadPending() { return false; }
