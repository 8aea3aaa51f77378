#pragma once
// The header (GEN8) and options (OPTN) chunks: what the game says about
// itself, kept for the rest of the runner. Loading the options into the
// variables and constants is the program's (Run_Header.h: Options_Load).
#include <cstdint>

#include "Platform/Platform_AreaState.h"

struct DataHeader {
  // Header.
  const uint8_t* header = nullptr;  // the GEN8 body in the loaded image; null before loading
  uint32_t formatNumber = 0;        // byte 1 of the header's first word
  bool debugData = false;           // byte 0 of the header's first word
  uint64_t optionFlags = 0;         // all bits set for formats below 12
  const char* gameName = nullptr;   // texts of the loaded image; null when absent
  const char* configName = nullptr;
  const char* displayName = nullptr;
  const char* projectName = nullptr;  // game_project_name, and the save folder's name
  int32_t windowWidth = 0, windowHeight = 0;
  int32_t nextInstanceId = 100000, nextTileId = 10000000;
  int32_t steamAppId = 0;  // 0 for formats up to 12
  int32_t roomOrderCount = 0;
  const int32_t* roomOrder = nullptr;  // in the loaded image
  bool steamSwitch = false;  // "-steam", the header's 0x1000, or a game started with an exit target
  // Options.
  bool newAudio = false;           // the newer audio system reads the sound chunks
  bool variableReadOption = false;  // flag 0x400000: unknown variables read as 12345678.9
  uint64_t optionsFlags = 0;
  int32_t versionMajor = 0, versionMinor = 0;
  uint32_t options = 0;    // offset of the option list, 0 when none
  uint32_t constants = 0;  // offset of the constant list
  bool operator==(const DataHeader&) const = default;
};
extern AreaState<DataHeader, "Data"> Data_Header;

inline constexpr const uint8_t* const& GameHeader = Data_Header->header;
inline constexpr const uint32_t& Run_FormatNumber = Data_Header->formatNumber;
inline constexpr const bool& Run_DebugData = Data_Header->debugData;
inline constexpr const uint64_t& Run_OptionFlags = Data_Header->optionFlags;
inline constexpr const char* const& Run_GameName = Data_Header->gameName;
inline constexpr const char* const& Run_ConfigName = Data_Header->configName;
inline constexpr const char* const& Run_DisplayName = Data_Header->displayName;
inline constexpr const char* const& Run_ProjectName = Data_Header->projectName;
inline constexpr const int32_t& Run_WindowWidth = Data_Header->windowWidth;
inline constexpr const int32_t& Run_WindowHeight = Data_Header->windowHeight;
inline constexpr const int32_t& Run_NextInstanceId = Data_Header->nextInstanceId;
inline constexpr const int32_t& Run_NextTileId = Data_Header->nextTileId;
inline constexpr const int32_t& Run_SteamAppId = Data_Header->steamAppId;
inline constexpr const int32_t& Run_RoomOrderCount = Data_Header->roomOrderCount;
inline constexpr const int32_t* const& Run_RoomOrder = Data_Header->roomOrder;
inline constexpr const bool& Run_SteamSwitch = Data_Header->steamSwitch;
inline constexpr const bool& Run_NewAudio = Data_Header->newAudio;
inline constexpr const bool& Run_VariableReadOption = Data_Header->variableReadOption;
inline constexpr const uint64_t& Options_Flags = Data_Header->optionsFlags;
inline constexpr const int32_t& Options_VersionMajor = Data_Header->versionMajor;
inline constexpr const int32_t& Options_VersionMinor = Data_Header->versionMinor;

bool Header_Load(const uint8_t* body, uint32_t size);

bool Options_Read(const uint8_t* body, uint32_t size);  // the chunk into the values here
// The named option's text from the options chunk, null when absent.
const char* Options_Get(const char* name);
// The game constants of the options chunk, defined as constants by
// Code_Constant_Prepare.
int32_t Options_ConstantCount();
void Options_Constant(int32_t index, const char** name, const char** value);

// Forgets everything read from the header and options.
void Data_Header_Reset();  // the values here; Header_Reset also resets what the options loaded
