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
#include "Run/Run_Header.h"
#include "Run/Run_Main.h"
#include "Script/Script_Main.h"
#include "Session/Session_State.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "Value/Value_Error.h"

namespace {

// One row per area. An area whose reset is not yet one function lists the
// parts it has in a lambda until it gets one.
const AreaReset kResets[] = {
    {"Run", [] {
       Run_Reset();
       Header_Reset();
     }},
    {"Particle", Particle_Free},
    {"TimeLine", TimeLine_Free},
    {"Path", Path_Free},
    {"Room", Room_Free},
    {"Object", Object_Reset},
    {"Graphics", Draw_Reset},
    {"Font", Font_Reset},
    {"Sprite", Sprite_Reset},
    {"Background", Background_Free},
    {"IO", IO_Reset},
    {"Graphics_API", TexturePage_Free},
    {"Script", Script_Free},
    {"Code", Code_Reset},
    {"Value", Value_Reset},
    {"Data", Data_Reset},
    {"Session", Run_State_Reset},
};

}  // namespace

std::span<const AreaReset> Run_AreaResets() { return kResets; }

void Run_ResetAreas() {
  for (const AreaReset& r : kResets) r.reset();
}
