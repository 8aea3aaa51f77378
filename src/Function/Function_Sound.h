#pragma once
// The audio built-ins: the audio system's (voices, emitters, the listener,
// streams) and the older system's, with CD audio and media commands.
void Function_Sound_Register();
void Function_Sound_RegisterLegacy();
void Function_Sound_RegisterRuntime();
