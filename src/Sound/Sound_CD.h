#pragma once
// CD audio and music files through a media command interpreter. This
// platform has neither: the CD player answers as a drive without a disc and
// the music player opens nothing (each start logs why).
#include <cstdint>

int32_t CD_Init();
bool CD_Present();
int32_t CD_Number();
bool CD_Playing();
bool CD_Paused();
int32_t CD_Track();
int32_t CD_Length();
int32_t CD_TrackLength(int32_t track);
int32_t CD_Position();
int32_t CD_TrackPosition();
void CD_Play(int32_t first, int32_t last);
void CD_Stop();
void CD_Pause();
void CD_Resume();
void CD_SetPosition(int32_t ms);
void CD_SetTrackPosition(int32_t ms);
void CD_OpenDoor();
void CD_CloseDoor();

void MP3_Play(const char* file, bool loop);
void MP3_Stop();
void MP3_SetVolume(float volume);
bool MP3_IsPlaying();
bool MP3_IsActive();

// The reply of a media command: always empty here.
const char* MCI_Command(const char* command);
