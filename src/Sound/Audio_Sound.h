#pragma once
// Sound assets: the SOND entries of this system, the AUDO images they play,
// their preparation into OpenAL buffers, and lookups by name. Also the
// streams that play an Ogg Vorbis file named at run time.
#include <cstdint>

// The chunk readers (bodies inside the loaded data file).
bool Audio_Load(const uint8_t* body, uint32_t size);
// Attaches the images of the sounds of one group; offsets count from base.
void Audio_WAVs(const uint8_t* body, uint32_t size, const uint8_t* base, int32_t group);
bool Audio_LoadWaves(const uint8_t* body, uint32_t size);  // the AUDO chunk, group 0

// The preparation step: group 0's sounds become playable.
void Audio_PrepareSounds();

int32_t Audio_FindSound(const char* name);  // the last asset of that name, or -1
const char* Audio_GetName(int32_t handle);  // "<undefined>" when none
int32_t Audio_GetType(int32_t handle);      // 1 streamed from a file, 0 other, -1 none

// Streams (handles from 300000): the file from the save area, else the
// game's folder; -1 when it is in neither.
int32_t Audio_CreateStream(const char* name);
int32_t Audio_DestroyStream(int32_t handle);  // 1, or -1
