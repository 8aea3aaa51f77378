/*
 * Two run-wide variables, which Run_State_Reset returns to their starting values.
 */
#include "Run/Run_State.h"

int New_Room = ROOM_NONE;
bool Run_QuitPosted = false;

void Run_State_Reset() {
  New_Room = ROOM_NONE;
  Run_QuitPosted = false;
}
