#pragma once
// Named constants: the built-in constants (reals, registered at start-up)
// and the game's own constants (defined from their text while the game
// loads). One table holds both; later entries hide earlier ones of the same
// name.
#include "Value/Value_Main.h"

// Appends a built-in constant.
void Code_Constant_Add(const char* name, double value);
// Registers every built-in constant (start-up, before the game loads).
void Code_Constant_Init();
// The external-call conventions dll_cdecl and dll_stdcall, registered only
// with the external built-ins (while the Steam switch is off).
void Code_Constant_AddCallConventions();

// The value of the constant of that name, compared without regard to
// letter case, newest first; false when none has the name.
bool Code_Constant_Find(const char* name, double* value);

// The table's entries in the order they were added (tools list them); the
// name and real value of entry i, false when it is out of range or not a real.
int32_t Code_Constant_Count();
bool Code_Constant_At(int32_t i, const char** name, double* value);

// Defines a game constant from its text: a number (decimal, or hexadecimal
// after "$" or "0x"), a quoted string, or the name of a resource or of an
// earlier constant; any other text is kept as a string. A name that is not
// an identifier is reported as "Constant name %s is not valid." and false.
bool Code_Constant_Define(const char* name, const char* text);
// Queues a game constant of the data file, defined by Code_Constant_Prepare.
void Code_Constant_Queue(const char* name, const char* text);
// The start-up step that defines the queued game constants; false when one
// was refused.
bool Code_Constant_Prepare();
// Drops the queued game constants undefined (a start that ended before
// its step "Code_Constant_Prepare()").
void Code_Constant_DropQueued();

// Resource kinds, in the order names are resolved.
enum ResourceKind {
  RESOURCE_OBJECT,
  RESOURCE_SPRITE,
  RESOURCE_SOUND,  // the older sound table
  RESOURCE_AUDIO,  // sound assets of the audio system
  RESOURCE_BACKGROUND,
  RESOURCE_PATH,
  RESOURCE_FONT,
  RESOURCE_TIMELINE,
  RESOURCE_SCRIPT,
  RESOURCE_ROOM,
  RESOURCE_KIND_COUNT
};
// The owner of each resource table installs its finder: the index of the
// resource of exactly that name, or -1.
using ResourceFinder = int (*)(const char* name);
void Code_Constant_SetResourceFinder(ResourceKind kind, ResourceFinder find);
// The index of the resource of that kind with exactly that name, -1 when
// none (or when the kind's table has no finder yet).
int Code_Constant_FindResource(ResourceKind kind, const char* name);

// True and the value for a resource name (its index, resource kinds in the
// order above) or a constant (its value, newest first, exact name); false
// and value untouched otherwise.
bool Code_Constant_ResolveName(const char* name, ScriptValue* value);

// Frees the table (shutdown).
void Code_Constant_Free();
