#pragma once
// The header (GEN8) and options (OPTN) chunks: what the game says about
// itself, kept for the rest of the runner. Loading the options into the
// variables and constants is the program's (Run_Header.h: Options_Load).
#include <cstdint>

// Header.
extern const uint8_t* GameHeader;  // the GEN8 body in the loaded image; null before loading
extern uint32_t Run_FormatNumber;  // byte 1 of the header's first word
extern bool Run_DebugData;         // byte 0 of the header's first word
extern uint64_t Run_OptionFlags;   // all bits set for formats below 12
extern const char* Run_GameName;   // texts of the loaded image; null when absent
extern const char* Run_ConfigName;
extern const char* Run_DisplayName;
extern const char* Run_ProjectName;  // game_project_name, and the save folder's name
extern int32_t Run_WindowWidth, Run_WindowHeight;
extern int32_t Run_NextInstanceId, Run_NextTileId;
extern int32_t Run_SteamAppId;  // 0 for formats up to 12
extern int32_t Run_RoomOrderCount;
extern const int32_t* Run_RoomOrder;  // in the loaded image
extern bool Run_SteamSwitch;          // "-steam", the header's 0x1000, or a game started with an exit target

bool Header_Load(const uint8_t* body, uint32_t size);

// Options.
extern bool Run_NewAudio;           // the newer audio system reads the sound chunks
extern bool Run_VariableReadOption;  // flag 0x400000: unknown variables read as 12345678.9
extern uint64_t Options_Flags;
extern int32_t Options_VersionMajor, Options_VersionMinor;

bool Options_Read(const uint8_t* body, uint32_t size);  // the chunk into the values here
// The named option's text from the options chunk, null when absent.
const char* Options_Get(const char* name);
// The game constants of the options chunk, defined as constants by
// Code_Constant_Prepare.
int32_t Options_ConstantCount();
void Options_Constant(int32_t index, const char** name, const char** value);

// Forgets everything read from the header and options.
void Data_Header_Reset();  // the values here; Header_Reset also resets what the options loaded
