/*
 * Brings the areas back to their state before a game was loaded by walking one table of reset
 * routines. The order of the rows is the order of the work: the rooms go before the objects, the
 * objects before the sprites, and the data file's bytes come after the resources that may point
 * into them. Rows without a routine change nothing and stand there to record why. The table can
 * also be handed out for reading, so callers that inspect it see the same rows that the reset
 * runs.
 */
#include "Run/Run_Reset.h"

#include "Background/Background_Main.h"
#include "Code/Code_Record.h"
#include "Data/Data_Folders.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "IO/IO_Reset.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Main.h"
#include "Script/Script_Main.h"
#include "Session/Session_State.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_State.h"

namespace {

// One row per area, each written {"Area", reset or nullptr, "note"} (the
// check reads them so).
const AreaReset kResets[] = {
    {"Run", Run_Reset,
     "the restart loop's turn flags and the turn under way are kept: they carry one turn into the next; the "
     "step's time, the bound link's slot counts and the chunk routes are kept; the options file goes with the "
     "game (RunnerUnloadGame)"},
    {"Function", nullptr,
     "kept for the process, because a restarted game keeps its date zone and relative actions as they were; "
     "the scripts' open files are closed by the run's end (Function_File_Shutdown); Function_Reset (tests)"},
    {"Debug", nullptr,
     "kept for the process, because the debugger's connection, the overlay and the profiler outlive a restart; "
     "Debug_Reset (tests)"},
    {"Sound", nullptr,
     "kept for the process, because the audio device and its channel count outlive a restart (the run's end "
     "frees the sounds: Sound_FreeAll); Sound_Reset (tests)"},
    {"Networking", nullptr,
     "kept for the process, because the settings outlive a restart (the run's end closes the sockets: "
     "Network_FreeAll); Network_Reset (tests)"},
    {"Steam", nullptr, "kept for the process, because the store's library is shut down by the run's end (Steam_Shutdown)"},
    {"IAP", nullptr, "kept for the process, because the store's products and purchases outlive a restart"},
    {"Extension", nullptr, "kept for the process, because loaded libraries stay loaded"},
    {"Motion", nullptr, "kept for the process, because only the collision lists' spare storage is there"},
    {"Particle", Particle_Free, "the shapes' textures and the effects' system numbers are kept"},
    {"TimeLine", TimeLine_Reset, ""},
    {"Physics", nullptr,
     "kept for the process, because the rooms' worlds go with the rooms; Physics_Reset (tests) once no room holds one"},
    {"Path", Path_Free, "the line drawer, wiring, is kept"},
    {"Room", Room_Reset, "the hooks and the draw flag are kept: a restarted game finds the flag as it left it"},
    {"Object", Object_Reset,
     "the hooks, the events' version and the lists' copy of it, the pass counter, the marker flag, the joins' "
     "and parkings' serials, the instance pool and the stand-in instance are kept"},
    {"Graphics", Draw_Reset, "the view hooks, wiring, are kept"},
    {"Font", Font_Reset, "the text markers and the reset call, wiring, are kept"},
    {"Sprite", Sprite_Reset, "the hooks and the poses' serial counter are kept"},
    {"Skeleton", nullptr, "nothing to reset"},
    {"Background", Background_Free, ""},
    {"IO", IO_Reset, "the request ids, the hooks, the dialog answers, the registry and the achievement queue are kept"},
    {"Graphics_API", TexturePage_Free,
     "the device and its drawing state are kept: the device lives with the window; so are the page entries "
     "other code registered and the damaged pages still to report"},
    {"Buffer", nullptr, "kept for the process, because the run's end frees the buffers (Buffer_FreeAll)"},
    {"Support", nullptr, "kept for the process, because the run's end frees the data structures (DS_FreeAll)"},
    {"Script", Script_Free, ""},
    {"Code", Code_Reset,
     "the wiring the areas above install at start-up, the machine's pools of locals and argument slots, the "
     "cells' generation (never met again) and the plain way are kept"},
    {"Variable", Variable_Reset, "the names' generation counts on; the instance-id table is the instances' (Object_Reset)"},
    {"Value", Value_Reset, ""},
    {"Data", Data_Reset, "the data file's serial counts on"},
    {"Session", Run_State_Reset, "the command line is read afresh by each turn"},
    {"Image", nullptr, "nothing to reset"},
    {"Base", nullptr,
     "kept for the process, because the random generator runs on through a restart and the profiler's probes "
     "and the ini files' access are wiring; Base_Reset (tests, the data-file fuzz target)"},
    {"Platform", nullptr,
     "kept for the process, because the window, the consoles, the memory counts and the clock live as long as "
     "the process (the run's end destroys the window); Platform_Reset (tests)"},
};

}  // namespace

// The span points into the constant table, which has static storage: it stays valid for the whole
// process, needs no freeing and cannot be used to change a row.
std::span<const AreaReset> Run_AreaResets() { return kResets; }

// Calls the routines strictly in table order, so moving a row changes what is freed first. If
// Sprite_Reset ran before Object_Reset, for example, instances could still refer to sprites that
// are gone. Nothing here reports success or stops half-way, so a routine has to cope by itself
// with an area that is already empty, as at the start of the first turn.
void Run_ResetAreas() {
  for (const AreaReset& r : kResets) {
    // A null routine marks an area that outlives a restart or has no state, and calling it would
    // crash. For the "Sound" row nothing runs here, while "Particle" runs Particle_Free; the note
    // is not looked at in either case.
    if (r.reset) r.reset();
  }
}
