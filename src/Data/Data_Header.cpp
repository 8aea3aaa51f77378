#include "Data/Data_Header.h"

#include <cstdlib>
#include <cstring>

#include "Data/Data_ChunkFormat.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Image.h"

using namespace datafile;

const uint8_t* GameHeader = nullptr;
uint32_t Run_FormatNumber = 0;
bool Run_DebugData = false;
uint64_t Run_OptionFlags = 0;
const char* Run_GameName = nullptr;
const char* Run_ConfigName = nullptr;
const char* Run_DisplayName = nullptr;
const char* Run_ProjectName = nullptr;
int32_t Run_WindowWidth = 0, Run_WindowHeight = 0;
int32_t Run_NextInstanceId = 100000, Run_NextTileId = 10000000;
int32_t Run_SteamAppId = 0;
int32_t Run_RoomOrderCount = 0;
const int32_t* Run_RoomOrder = nullptr;
bool Run_SteamSwitch = false;

bool Run_NewAudio = false;
bool Run_VariableReadOption = false;
uint64_t Options_Flags = 0;
int32_t Options_VersionMajor = 0, Options_VersionMinor = 0;
static uint32_t s_options = 0;    // offset of the option list, 0 when none
static uint32_t s_constants = 0;  // offset of the constant list

void Data_Header_Reset() {
  GameHeader = nullptr;
  Run_FormatNumber = 0;
  Run_DebugData = false;
  Run_OptionFlags = 0;
  Run_GameName = Run_ConfigName = Run_DisplayName = Run_ProjectName = nullptr;
  Run_WindowWidth = Run_WindowHeight = 0;
  Run_NextInstanceId = 100000;
  Run_NextTileId = 10000000;
  Run_SteamAppId = 0;
  Run_RoomOrderCount = 0;
  Run_RoomOrder = nullptr;
  Run_SteamSwitch = Run_Args.steam;
  Run_NewAudio = false;
  Run_VariableReadOption = false;
  Options_Flags = 0;
  Options_VersionMajor = Options_VersionMinor = 0;
  s_options = s_constants = 0;
}

static uint32_t Offset(const uint8_t* p) { return uint32_t(p - DataFileBase); }

bool Header_Load(const uint8_t* body, uint32_t /*size*/) {
  uint32_t at = Offset(body);
  GameHeader = body;
  uint32_t word0 = DataFile_U32(at + GEN8_FORMAT_WORD);
  Run_DebugData = (word0 & 0xFF) != 0;
  Run_FormatNumber = (word0 >> 8) & 0xFF;
  Run_GameName = DataFile_Text(DataFile_U32(at + GEN8_NAME));
  Run_ConfigName = DataFile_Text(DataFile_U32(at + GEN8_CONFIG));
  Run_DisplayName = DataFile_Text(DataFile_U32(at + GEN8_DISPLAY_NAME));
  Run_ProjectName = DataFile_Text(DataFile_U32(at + GEN8_PROJECT_NAME));
  Run_WindowWidth = DataFile_S32(at + GEN8_WINDOW_WIDTH);
  Run_WindowHeight = DataFile_S32(at + GEN8_WINDOW_HEIGHT);
  Run_OptionFlags = Run_FormatNumber < GEN8_ALL_OPTIONS_BELOW
                        ? ~uint64_t(0)
                        : DataFile_U32(at + GEN8_OPTION_FLAGS) | uint64_t(DataFile_U32(at + GEN8_OPTION_FLAGS + 4)) << 32;
  Run_NextInstanceId = DataFile_S32(at + GEN8_NEXT_INSTANCE_ID);
  Run_NextTileId = DataFile_S32(at + GEN8_NEXT_TILE_ID);
  Run_SteamAppId = Run_FormatNumber >= GEN8_STEAM_FROM_FORMAT ? DataFile_S32(at + GEN8_STEAM_APP_ID) : 0;
  Run_RoomOrderCount = DataFile_S32(at + GEN8_ROOM_ORDER);
  Run_RoomOrder = static_cast<const int32_t*>(DataFile_At(at + GEN8_ROOM_ORDER + 4));
  Run_SteamSwitch = Run_Args.steam || (Run_OptionFlags & OPTION_NO_EXTERNALS) || Run_Args.startedWithExitTarget;
  return true;
}

static int32_t OptionInt(const char* name) {
  const char* v = Options_Get(name);
  return v ? int32_t(std::strtol(v, nullptr, 10)) : 0;
}

bool Options_Read(const uint8_t* body, uint32_t /*size*/) {
  uint32_t at = Offset(body);
  s_options = s_constants = 0;
  if (DataFile_U32(at) == OPTN_NEW_MARKER) {
    Options_Flags = DataFile_U32(at + OPTN_FLAGS) | uint64_t(DataFile_U32(at + OPTN_FLAGS + 4)) << 32;
    Run_NewAudio = (Options_Flags & OPTN_FLAG_NEW_AUDIO) != 0;
    s_options = at + OPTN_OPTIONS;
    s_constants = s_options + 4 + 8 * DataFile_U32(s_options);
  } else {
    Options_Flags = 0;
    Run_NewAudio = DataFile_U32(at + OPTN_OLD_NEW_AUDIO) != 0;
  }
  Run_VariableReadOption = (Options_Flags & OPTN_FLAG_VARIABLE_READ) != 0;
  Options_VersionMajor = OptionInt("VersionMajor");
  Options_VersionMinor = OptionInt("VersionMinor");
  return true;
}

const char* Options_Get(const char* name) {
  if (!s_options || !name) return nullptr;
  uint32_t n = DataFile_U32(s_options);
  for (uint32_t i = 0; i < n; i++) {
    const char* key = DataFile_Text(DataFile_U32(s_options + 4 + 8 * i));
    if (std::strcmp(key, name) == 0) return DataFile_Text(DataFile_U32(s_options + 8 + 8 * i));
  }
  return nullptr;
}

int32_t Options_ConstantCount() { return s_constants ? DataFile_S32(s_constants) : 0; }

void Options_Constant(int32_t index, const char** name, const char** value) {
  *name = *value = nullptr;
  if (index < 0 || index >= Options_ConstantCount()) return;
  *name = DataFile_Text(DataFile_U32(s_constants + 4 + 8 * uint32_t(index)));
  *value = DataFile_Text(DataFile_U32(s_constants + 8 + 8 * uint32_t(index)));
}
