#pragma once
// Extension packages: functions that scripts call like built-ins but that
// live outside the runner, in a library loaded at run time (call kind 0), in
// code of a script file of the package (call kind 1), or nowhere on this
// platform (call kind 2). The data file declares them in
// the EXTN chunk; an extension function with id n has function index
// 500000 + n.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Extension/Extension_Class.h"

struct CObjInstance;

// Call kinds of the per-id table.
constexpr int32_t EXTENSION_CALL_LIBRARY = 0;
constexpr int32_t EXTENSION_CALL_SCRIPT = 1;
constexpr int32_t EXTENSION_CALL_NONE = 2;
// Ids above this are refused: the per-id tables have max id + 1 entries.
constexpr int32_t EXTENSION_MAX_ID = 100000;

// The chunk reader: builds the package table (the previous one is freed)
// and installs the name lookups of the function index space and the call
// service of compiled code. A function whose id is outside 0..EXTENSION_MAX_ID
// is reported and kept out of every lookup.
bool Extension_Load(const uint8_t* body, uint32_t size);
// Forgets every package and table ("initialise everything!", tests).
void Extension_Free();

// The preparation step: drops packages whose folder is "VexaGames", defines
// the files' constants, defines every library function through the
// external-definition table (the library beside the game data file) and
// builds the per-id tables. A library or entry point that cannot be found
// leaves the function undefined (its calls give real 0), and a constant
// whose name is refused is reported by the constant table; the step still
// succeeds.
bool Extension_Prepare();     // false: "Failed to prepare extension packages."
// Run every file's initialisation (finalisation) function: a script of that
// name, else a function of the file's own package. A name that is neither
// is the fatal error "Could not locate initialization function %s"
// ("...finalization...") and false.
bool Extension_Initialise();  // false stops the game start
bool Extension_Finalise();    // true: the cursor is reset and the audio stopped

// The id of the first function of that exact name (package, file, function
// order), or -1.
int32_t Extension_FindFunction(const char* name);
// The name of the first function with that id, or null.
const char* Extension_GetFunctionName(int32_t id);
// The argument count of the first function with that id, or -100.
int32_t Extension_GetArgCount(int32_t id);

// Calls extension function id: call kind 0 goes to its library definition
// (real 0 when it has none), call kind 2 leaves the result untouched. False
// for an id outside the tables or a script-kind function.
bool Extension_Call(int32_t id, int argc, const ScriptValue* args, ScriptValue* result);
// Extension_Call by function index (500000 + id).
bool Extension_CallById(int32_t index, int argc, const ScriptValue* args, ScriptValue* result);
// The call of running code: a script-kind function runs its code unit with
// self and other, its arguments in the global argument slots (the others
// real 0) and the caller's slots put back afterwards; a failure leaves
// "ERROR" in the result, makes the last error text "In extension function
// <name>: \n<text>" and gives false. Other kinds as Extension_Call.
bool Extension_CallFromCode(int32_t id, CObjInstance* self, CObjInstance* other, int argc, const ScriptValue* args,
                            ScriptValue* result);
// Gives the script-file functions of that name a code text, compiled by the
// preparation step (the data file carries none; tests and tools give it
// after loading). False when no script-file function has the name.
bool Extension_SetCode(const char* name, const char* code);

// The prepared tables (tests): max id, and per id the call kind and
// external-definition index (-1 none); -1 for an id outside the tables.
int32_t Extension_MaxId();
int32_t Extension_CallKind(int32_t id);
int32_t Extension_Definition(int32_t id);
// The package table: slots in chunk order, null for an empty or dropped slot.
int32_t Extension_PackageCount();
const CExtensionPackage* Extension_Package(int32_t slot);
