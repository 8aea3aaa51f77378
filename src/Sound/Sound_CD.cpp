// CD audio and the music player: this platform has no media command
// interpreter, so there is never a disc and no music file opens.
#include "Sound/Sound_CD.h"

#include "Platform/Console.h"

int32_t CD_Init() { return 0; }
bool CD_Present() { return false; }
int32_t CD_Number() { return 0; }
bool CD_Playing() { return false; }
bool CD_Paused() { return false; }
int32_t CD_Track() { return 0; }
int32_t CD_Length() { return 0; }
int32_t CD_TrackLength(int32_t) { return 0; }
int32_t CD_Position() { return 0; }
int32_t CD_TrackPosition() { return 0; }
void CD_Play(int32_t, int32_t) {}
void CD_Stop() {}
void CD_Pause() {}
void CD_Resume() {}
void CD_SetPosition(int32_t) {}
void CD_SetTrackPosition(int32_t) {}
void CD_OpenDoor() {}
void CD_CloseDoor() {}

void MP3_Play(const char* file, bool) {
  dbg_csol.Output("error opening mp3 file %s - %s\n", file ? file : "", "no music player on this platform");
}
void MP3_Stop() {}
void MP3_SetVolume(float) {}
bool MP3_IsPlaying() { return false; }
bool MP3_IsActive() { return false; }

const char* MCI_Command(const char*) { return ""; }
