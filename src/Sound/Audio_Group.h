#pragma once
// Audio groups: the AGRP chunk's names. Group 0 holds the sounds that come
// with the game data and is always loaded; the other groups load from their
// own files, which this table does not read yet, so they stay unloaded.
#include <cstdint>

bool AudioGroup_Load(const uint8_t* body, uint32_t size);  // the AGRP chunk
int32_t AudioGroup_Count();                                 // 0: the game defines none
bool AudioGroup_IsLoaded(int32_t group);
const char* AudioGroup_GetName(int32_t group);  // "<undefined>" outside the table
void AudioGroup_Tick();
void AudioGroup_Free();
