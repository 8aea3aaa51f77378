#pragma once
// 3D models: recorded lists of drawing commands (primitives, vertices and
// ready-made shapes) that scripts build, save to and load from a small text
// file, and draw at a position with a texture. The first draw with a texture
// replays the commands into a geometry recording; later draws with that
// texture draw the recording (recoloured when the draw colour changed).
//
// The text file: a line "100", a line with the command count, then one line
// per command: the kind ("%d") and ten values each written " %10.4f".
#include <cstddef>
#include <cstdint>

#include "Graphics_API/Graphics_API_Texture.h"

struct GraphicsRecorder;

constexpr int MODEL3D_VALUES = 10;
constexpr int MODEL3D_KINDS = 16;

// A value slot: a float, or a 32-bit integer for the integer fields
// (colours, the closed flag, the step count).
union Model3DValue {
  float f;
  int32_t i;
};

struct Model3DCommand {
  int32_t kind;
  Model3DValue values[MODEL3D_VALUES];
};

struct Model3D {
  int32_t count;
  int32_t capacity;
  Model3DCommand** commands;  // managed block of managed records
  GraphicsRecorder* recordings;  // at most one per texture argument
  GraphicsRecorder* lastRecording;
  int32_t recordingCount;
};

// The slots of each kind, one letter per value: 'f' a float, 'k' an integer
// stored as a float (the primitive kind), 'c' an integer colour, 'b' the
// closed flag (0 or 1), 'n' an integer step count.
const char* Model3D_Slots(int kind);  // "" for a kind outside 0..15

int Model3D_Create();
void Model3D_Destroy(int index);
void Model3D_Clear(int index);
Model3D* Model3D_Get(int index);  // null for an index outside the table or an empty slot
// Appends a command; the values beyond the kind's slots are 0. Nothing for a
// model that does not exist or a kind outside 0..15.
void Model3D_AddCommand(int index, int kind, const Model3DValue values[MODEL3D_VALUES]);
// The text file of the model into a new managed block (size in *size); null
// for no model.
char* Model3D_Write(int index, size_t* size);
// Reads the text into the model (cleared first). False, with the model empty
// and the reason on the console, for a first line other than "100" or a
// command count the text cannot hold.
bool Model3D_Read(int index, const uint8_t* data, size_t size);
// The bytes of a model's file as read (the built-in reads it through the save
// area): Model3D_Read, except that null (the file could not be read) empties
// the model without a word. False for no model.
bool Model3D_Load(int index, const uint8_t* data, size_t size);
void Model3D_Draw(int index, float x, float y, float z, TextureArgument texture);
// Frees every model (the end of a run).
void Model3D_FreeAll();

// The line reader of the loader: skips line feeds, carriage returns and zero
// bytes, then takes the bytes up to the next of them (or the end) into buf
// (size bytes, cut to fit, terminated). False when no line is left.
bool Model3D_ReadLine(const uint8_t* data, size_t size, size_t* position, char* buf, size_t bufSize);
