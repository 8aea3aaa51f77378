#pragma once
// The shader table: the game's shaders (GLSL vertex and fragment text from
// the data file), compiled on the device, and the one that is current. While
// none is set the device's own default shader draws (vertex colour x
// texture, with the alpha test and fog of the render state). See
// Graphics_API_GLShader.cpp for what a game shader is given.

#include <cstddef>
#include <cstdint>

struct GLShaderProgram;

// One shader of the table (its name is the table's). The record owns its
// texts; its program is released before the record goes.
struct ShaderEntry {
  static void* operator new(size_t size);
  static void operator delete(void* block);
  ShaderEntry() = default;
  ~ShaderEntry();
  ShaderEntry(const ShaderEntry&) = delete;
  ShaderEntry& operator=(const ShaderEntry&) = delete;

  char* vertexSource = nullptr;  // managed texts
  char* fragmentSource = nullptr;
  char** attributes = nullptr;  // vertex input names in order (position, colour, texture coordinate)
  int attributeCount = 0;
  GLShaderProgram* program = nullptr;  // null until compiled, or when compiling failed
};

// Appends a shader and compiles it when the device exists; returns its index.
// Without vertex text the slot stays empty: it names no shader. Slots are
// never reused (a ResourceTable).
int Shader_Add(const char* name, const char* vertexSource, const char* fragmentSource,
               const char* const* attributes, int attributeCount);
int Shader_Count();
ShaderEntry* Shader_Get(int index);  // null outside the table
int Shader_Find(const char* name);   // -1 when none
// Compiles what is not compiled yet (after the device is made). A failure is
// reported on the user console with the shader's name and the driver's text.
void Shader_CompileAll();
// The device is going away: programs are released, the shaders stay.
void Shader_ReleaseAll();
// Frees the table (the game's shaders go with its data).
void Shader_FreeAll();
bool Shader_IsCompiled(int index);
// The shader chunk of the data file: its entries replace the table, entry i
// becoming shader i (see docs/data-file.md).
bool Shader_Load(const uint8_t* body, uint32_t size);

// Makes the shader current for the following drawing (the open batch is drawn
// first). False for an index outside the table; a shader that did not compile
// leaves drawing with the default shader.
bool Shader_Set(int index);
// Draws what is pending and returns to the default shader.
void Shader_Reset();
int Shader_Current();  // -1 for the default shader

// The texture stage of a sampler uniform of the shader, -1 when it has none
// of that name (or is not compiled).
int Shader_GetSamplerIndex(int index, const char* name);
// The handle of a uniform of the shader, -1 when it has none of that name.
int Shader_GetUniform(int index, const char* name);
// Sets a float uniform of the current shader from count values (pending
// drawing is drawn first); false when no shader is current or it has no float
// uniform with that handle.
bool Shader_SetUniformFloats(int handle, const float* values, int count);
