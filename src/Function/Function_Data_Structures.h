#pragma once
// The data-structure built-ins: 128 names, registered together by
// Function_Data_Structures_Register (general, stacks and queues, lists,
// maps, priority queues, grids; one file per family, each ending in its
// registration routine).
//
// Handle arguments are read from their payload as a real, rounded (halves to
// even) or truncated as each built-in's row says; the read built-ins take the
// handle and the legacy flag through the checked integer reader and the text
// through the checked string reader. An invalid handle reports "Data
// structure with index does not exist." (not fatal) and leaves the result as
// preset, else undefined.
#include "Code/Code_Function.h"

// Registers all 128 built-ins, points the data-structure error hook at the
// runtime's error reporter and adds the grid binder to release mode.
void Function_Data_Structures_Register();

// Binds ds_grid_set and ds_grid_get to the checking routines (on) or the
// non-checking ones (off), and sets the grid accessors' checking flag.
void Function_Data_Structures_BindGridAccess(bool checking);

// The secure map files live with the file services, which install the two
// routines here. Until then ds_map_secure_save gives 0 and writes nothing,
// ds_map_secure_load gives -1.
void Function_Data_Structures_SetSecureMapRoutines(BuiltinRoutine save, BuiltinRoutine load);

// The families, for Function_Data_Structures_Register.
void Function_Data_Structures_Stack_Register();
void Function_Data_Structures_List_Register();
void Function_Data_Structures_Map_Register();
void Function_Data_Structures_Priority_Register();
void Function_Data_Structures_Grid_Register();
