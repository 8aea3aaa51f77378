/*
 * Keeps the game's shaders in one table and remembers the current one by its index. Adding a
 * shader copies its texts and tries to build it at once; while there is no device the build waits
 * for a later pass over the table. Changes of the current index, and the passes that build or
 * release programs, end by binding the current entry's program again, or null when it has none.
 * Batched drawing is flushed before a switch, a release or a uniform change, so it is drawn with
 * the state it was queued under.
 */
#include "Graphics_API/Graphics_API_Shader.h"
#include "Graphics_API/Graphics_API_Own.h"

#include "Base/Base_ResourceTable.h"
#include "Base/Base_String.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {
struct Kept {
  ResourceTable<ShaderEntry> shaders;
  int current = -1;
};
Kept kept;

// An entry that is already built counts as success, so passes over the table can be repeated. A
// failed build leaves the program null, and the next pass tries and reports it again.
bool Compile(int index) {
  ShaderEntry* e = kept.shaders.Get(index);
  if (!e) return false;
  if (e->program) return true;
  if (!e->vertexSource) return false;
  if (!Graphics_DeviceExists) return false;
  char log[1200];
  e->program = GLShader_Build(e->vertexSource, e->fragmentSource, e->attributes, e->attributeCount, log, sizeof log);
  if (!e->program) GraphicsDevice_ReportError("Shader %s failed to compile: %s\n", kept.shaders.Name(index), log);
  return e->program != nullptr;
}

// The index in kept.current may name no entry, or one without a program; both bind null. The index
// itself is left alone, so Shader_Current still answers it.
void Apply() {
  const ShaderEntry* e = Shader_Get(kept.current);
  GLDevice_UseShader(e ? e->program : nullptr);
  DeviceOwn.currentShader = e && e->program ? const_cast<ShaderEntry*>(e) : nullptr;
}
}  // namespace

void* ShaderEntry::operator new(size_t size) { return MEM_ALLOC(size); }
void ShaderEntry::operator delete(void* block) { MEM_FREE(block); }

// The program is not destroyed here: Shader_FreeAll releases the programs before it clears the
// table.
ShaderEntry::~ShaderEntry() {
  MEM_FREE(vertexSource);
  MEM_FREE(fragmentSource);
  for (int a = 0; a < attributeCount; ++a) MEM_FREE(attributes[a]);
  MEM_FREE(attributes);
}

int Shader_Add(const char* name, const char* vertexSource, const char* fragmentSource,
               const char* const* attributes, int attributeCount) {
  if (!vertexSource) return kept.shaders.Append(nullptr, nullptr);  // an empty slot
  auto* e = new ShaderEntry;
  e->vertexSource = String_Duplicate(vertexSource);
  e->fragmentSource = String_Duplicate(fragmentSource ? fragmentSource : "");
  if (attributeCount > 0 && attributes) {
    e->attributes = static_cast<char**>(MEM_ALLOC(sizeof(char*) * attributeCount));
    for (int i = 0; i < attributeCount; ++i) e->attributes[i] = String_Duplicate(attributes[i] ? attributes[i] : "");
    // Set together with the array, because the destructor frees this many names.
    e->attributeCount = attributeCount;
  }
  const int index = kept.shaders.Append(e, name ? name : "");
  Compile(index);
  return index;
}

int Shader_Count() { return kept.shaders.Count(); }

ShaderEntry* Shader_Get(int index) { return kept.shaders.Get(index); }

int Shader_Find(const char* name) { return kept.shaders.Find(name); }

void Shader_CompileAll() {
  for (int i = 0; i < kept.shaders.Count(); ++i) Compile(i);
  Apply();
}

void Shader_ReleaseAll() {
  // Queued drawing may still need a program that is about to be destroyed.
  GraphicsFlush();
  for (int i = 0; i < kept.shaders.Count(); ++i)
    if (ShaderEntry* e = kept.shaders.Get(i)) {
      GLShader_Destroy(e->program);
      e->program = nullptr;
    }
  // With the programs gone this binds null. The current index survives, so Shader_CompileAll
  // brings the same shader back on a new device.
  Apply();
}

void Shader_FreeAll() {
  Shader_ReleaseAll();
  kept.shaders.Clear();
  kept.current = -1;
  Apply();
}

bool Shader_IsCompiled(int index) {
  const ShaderEntry* e = Shader_Get(index);
  return e && e->program;
}

bool Shader_Set(int index) {
  if (!Shader_Get(index)) return false;
  // A game shader may read its pixel's window position, which counts rows
  // the other way in the back buffer: the frame goes on in its surface.
  if (AppSurface_StandsIn()) AppSurface_KeepImage();
  GraphicsFlush();
  kept.current = index;
  Apply();
  return true;
}

void Shader_Reset() {
  GraphicsFlush();
  kept.current = -1;
  Apply();
}

int Shader_Current() { return kept.current; }

int Shader_GetSamplerIndex(int index, const char* name) {
  const ShaderEntry* e = Shader_Get(index);
  return e ? GLShader_SamplerStage(e->program, name) : -1;
}

int Shader_GetUniform(int index, const char* name) {
  const ShaderEntry* e = Shader_Get(index);
  return e ? GLShader_UniformLocation(e->program, name) : -1;
}

bool Shader_SetUniformFloats(int handle, const float* values, int count) {
  ShaderEntry* e = Shader_Get(kept.current);
  // A handle of -1, as Shader_GetUniform gives for an unknown name, ends here before anything is
  // flushed.
  if (!e || !e->program || handle < 0) return false;
  GraphicsFlush();
  return GLShader_SetUniformFloats(e->program, handle, values, count);
}
