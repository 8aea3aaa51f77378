#pragma once
// The audio calls of the frame loop, start-up and shutdown; empty until the
// audio area is built.
void SoundTick();          // once a frame
bool SoundSystem_Create(); // the sound hardware, then the audio system
bool Sound_PreloadAll();   // false ends the start ("Failed to prepare the sounds.")
void Audio_PrepareSounds();
void Audio_StopAll(int how);
void SoundSystem_Quit();   // after the frame loop, before the shutdown frees
void Sound_FreeAll();
