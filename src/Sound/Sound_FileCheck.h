#pragma once
// Checks of a sound file's own sizes before the decoder library sees it: the
// library's readers trust the headers and read past a short file's end.
#include <cstddef>
#include <cstdint>

// Whether the bytes hold what their headers say. A WAV ("RIFF"): the RIFF
// size, and every chunk up to and including "data", lie within the bytes,
// "fmt " (at least 16 bytes) comes before "data". An AU (".snd"): the header,
// the data offset and the data size lie within the bytes. Other kinds are
// the library's to refuse; fewer than 4 bytes are no sound file. False with
// the reason in *why.
bool Sound_FileWhole(const uint8_t* bytes, size_t size, const char** why);

// The same, reported: "Sound: <name> is damaged (<why>); it is not loaded"
// on the user's console when it is not whole.
bool Sound_CheckFile(const uint8_t* bytes, size_t size, const char* name);
