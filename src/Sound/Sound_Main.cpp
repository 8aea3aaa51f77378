// Audio: empty until the audio area is built.
#include "Sound/Sound_Main.h"

void SoundTick() {}
bool SoundSystem_Create() { return true; }
bool Sound_PreloadAll() { return true; }
void Audio_PrepareSounds() {}
void Audio_StopAll(int) {}
void SoundSystem_Quit() {}
void Sound_FreeAll() {}
