#pragma once
// Audio groups: the AGRP chunk's names, and the groups of sounds whose images
// stay out of memory until the game loads them. Group 0 holds the sounds that
// come with the game data and is always loaded. Any other group loads from
// "audiogroup%d.dat" beside the game: the file is read on the main thread,
// its sounds are prepared on a loader thread, and the first update after the
// thread has ended marks the group loaded and raises event 72. An unload
// frees the group's buffers and file image once none of its sounds is heard
// (and no stream reads the image).
#include <cstdint>

enum AudioGroupState : int32_t {
  AUDIOGROUP_UNLOADED = 0,
  AUDIOGROUP_LOADING = 1,
  AUDIOGROUP_LOADED = 2,
  AUDIOGROUP_UNLOADING = 3,
};

bool AudioGroup_Load(const uint8_t* body, uint32_t size);  // the AGRP chunk
int32_t AudioGroup_Count();                                 // 0: the game defines none
// Counts each group's sounds (the preparation step).
void AudioGroup_AssignSounds();
bool AudioGroup_IsLoaded(int32_t group);
const char* AudioGroup_GetName(int32_t group);  // "<undefined>" outside the table
int32_t AudioGroup_GetState(int32_t group);     // -1 outside the table
int32_t AudioGroup_SoundCount(int32_t group);
// audio_group_load: true when a load has started.
bool AudioGroup_StartLoad(int32_t group);
// audio_group_unload: true when an unload has started.
bool AudioGroup_Unload(int32_t group);
// Percent: 100 for group 0 and loaded groups, 0 outside the table.
double AudioGroup_LoadProgress(int32_t group);
void AudioGroup_Tick();
// Waits for loader threads, then frees every group.
void AudioGroup_Free();

// Called on the loader thread after each prepared sound (tests); set it
// while no group loads.
void AudioGroup_SetSoundLoadedHook(void (*hook)(int32_t group));

// Fades out every voice of the group's sounds.
void Audio_StopGroup(int32_t group);
// True when no active voice plays a sound of the group.
bool Audio_GroupIsSilent(int32_t group);
