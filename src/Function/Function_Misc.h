#pragma once
// The miscellaneous built-in family: performing events, variables by name,
// dates, the debug overlay switch, and the window, priority and clipboard
// built-ins.
#include <cstdint>

struct CObjInstance;

// Registers every built-in of the family (show_debug_message belongs to the
// debug output of the compiled code and is registered there).
void Function_Misc_Register();

// The built-ins' own game state back to that of a new process: the date
// built-ins in local time, no relative action (tests; a game's restart
// keeps them, as it keeps the other settings of the built-ins).
// The open file tables are the files area's (Function_File_Shutdown).
void Function_Reset();

// ---- Events ------------------------------------------------------------------
// What the event built-ins need of objects and event dispatch. The game
// loop installs these; without them the event built-ins check their
// arguments and do nothing.
struct FunctionEventHooks {
  // Performs event (type, number) of self's object (or an ancestor's) with
  // the pending-room and nesting rules of event dispatch.
  void (*perform)(CObjInstance* self, CObjInstance* other, int type, int number);
  // The same with the event looked up from the given object.
  void (*performObject)(CObjInstance* self, CObjInstance* other, int object, int type, int number);
  bool (*objectExists)(int object);
  // The object's parent index, negative for none.
  int (*objectParent)(int object);
  // The running event's object, type and number; false outside an event.
  bool (*currentEvent)(int* object, int* type, int* number);
};
// Copies the hooks (null removes them).
void Function_Event_SetHooks(const FunctionEventHooks* hooks);

void Function_Event_Register();
void Function_Variable_Register();

// ---- Debug overlay -------------------------------------------------------------
// show_debug_overlay sets or clears the show bit (2) of the run's overlay
// flags (DebugOverlay_Flags).
constexpr int32_t DEBUG_OVERLAY_SHOW = 2;

// ---- External libraries ----------------------------------------------------------
// external_define, external_call, external_free and their fixed-count forms,
// with the constants dll_cdecl and dll_stdcall; nothing while the Steam
// switch is on.
void Function_External_Register();

// ---- Window, priority and clipboard ---------------------------------------------
void Function_Misc_RegisterWindow();
