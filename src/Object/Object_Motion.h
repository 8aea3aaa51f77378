#pragma once
// The passes of motion, timelines, collisions and the room's other events,
// and game saving and loading, as the step and start-up call them. The
// motion work fills these in; until then they do nothing.
#include <cstdint>

void TimeLine_Prepare();  // the start-up step "TimeLine_Prepare()"
void HandleTimelines();   // the timeline pass
// The motion pass (friction, gravity, paths, speeds; or the room's physics
// world). anyPath: an active instance had a path at the start of the step.
// True when a physics world moved the instances (the collision pass is then
// left out).
bool HandleInstanceMovement(bool anyPath);
void HandleOther();      // outside room, boundary, outside and boundary of views
void HandleCollision();  // collision events of rooms without physics

// Loads the saved game the pending room -300 asks for; false when there is
// none to load.
bool Game_LoadPending();
