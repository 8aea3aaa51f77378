#pragma once
// Saved games.
//
// A saved game holds the running room (its index, the state scripts can
// change: size, speed, caption, colour, views, backgrounds, live tiles),
// every instance of it with all its built-in state, variables and list
// places (active and deactivated lists, each object's lists), the global
// variables, the id and tile-id counters, the random generator, the score,
// and last the input's virtual-button section. Live copies of other
// persistent rooms, data structures, buffers, surfaces and sounds are not
// part of it.
//
// File: "VXSAVE\r\n", the format version (u32), the payload's length and
// CRC-32 (u32 each), then the payload; little-endian throughout. A save is
// written to a temporary file beside the target and renamed over it, so
// the previous save survives a failure half way. A load reads and checks the
// whole file (signature, version, length, checksum, the game it belongs to,
// every count against what is left, every object and room index) before it
// touches the running game: a file that fails any check is refused with a
// message and the game goes on unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Platform_FileRoad.h"

// 2: background layer speeds are 32-bit floats (whole numbers in 1).
constexpr uint32_t SAVE_FORMAT_VERSION = 2;

// The running game as the bytes of a saved game.
std::vector<uint8_t> Game_SaveToMemory();
// Checks the bytes and, when they pass, makes the running game what they
// hold. False with the reason in why (the game unchanged) otherwise.
bool Game_LoadFromMemory(const uint8_t* data, size_t size, std::string* why);

// game_save: writes the running game into the save area under name; false
// (reported) when it cannot be written.
bool Game_Save(const char* name);
// game_load: the saved game is loaded at the end of the frame (the pending
// room -300).
void Game_RequestLoad(const char* name);
// Loads the named saved game now; false (reported, nothing changed) when it
// is missing or refused.
bool Game_Load(const char* name);
// Forgets a requested load (new run).
void Game_ResetSaveLoad();

// The built-ins game_save and game_load.
void Function_SaveLoad_Register();

// The mark in the name of a saved game being written ("NAME" + mark + pid),
// as of every file the file road writes.
constexpr const char* GAME_SAVE_TEMP_MARK = FILEROAD_TEMP_MARK;
// Removes the unfinished files of processes that are gone (killed while
// saving) from the save area and its folders; their number.
int Game_RemoveStaleSaveTemporaries(const char* saveFolder);
