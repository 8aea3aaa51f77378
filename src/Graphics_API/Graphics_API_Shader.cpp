#include "Graphics_API/Graphics_API_Shader.h"

#include "Base/Base_String.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {
struct ShaderTable {
  ShaderEntry* entries = nullptr;
  int count = 0;
  int capacity = 0;
};
ShaderTable g_shaders;
int g_current = -1;

bool Compile(ShaderEntry& e) {
  if (e.program) return true;
  if (!e.name || !e.vertexSource) return false;
  if (!Graphics_DeviceExists) return false;
  char log[1200];
  e.program = GLShader_Build(e.vertexSource, e.fragmentSource, e.attributes, e.attributeCount, log, sizeof log);
  if (!e.program) Graphics_ReportError("Shader %s failed to compile: %s\n", e.name ? e.name : "", log);
  return e.program != nullptr;
}

void Apply() {
  const ShaderEntry* e = Shader_Get(g_current);
  GLDevice_UseShader(e ? e->program : nullptr);
  Graphics_CurrentShader = e && e->program ? const_cast<ShaderEntry*>(e) : nullptr;
}
}  // namespace

int Shader_Add(const char* name, const char* vertexSource, const char* fragmentSource,
               const char* const* attributes, int attributeCount) {
  if (g_shaders.count == g_shaders.capacity) {
    g_shaders.capacity = g_shaders.capacity ? g_shaders.capacity * 2 : 8;
    MEM_SETLENGTH(&g_shaders.entries, sizeof(ShaderEntry) * g_shaders.capacity);
  }
  ShaderEntry& e = g_shaders.entries[g_shaders.count];
  e = ShaderEntry{};
  if (!vertexSource) return g_shaders.count++;  // an empty slot
  e.name = String_Duplicate(name ? name : "");
  e.vertexSource = String_Duplicate(vertexSource ? vertexSource : "");
  e.fragmentSource = String_Duplicate(fragmentSource ? fragmentSource : "");
  if (attributeCount > 0 && attributes) {
    e.attributes = static_cast<char**>(MEM_ALLOC(sizeof(char*) * attributeCount));
    for (int i = 0; i < attributeCount; ++i) e.attributes[i] = String_Duplicate(attributes[i] ? attributes[i] : "");
    e.attributeCount = attributeCount;
  }
  Compile(e);
  return g_shaders.count++;
}

int Shader_Count() { return g_shaders.count; }

ShaderEntry* Shader_Get(int index) {
  return index >= 0 && index < g_shaders.count && g_shaders.entries[index].name ? &g_shaders.entries[index]
                                                                                 : nullptr;
}

int Shader_Find(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_shaders.count; ++i)
    if (g_shaders.entries[i].name && std::strcmp(g_shaders.entries[i].name, name) == 0) return i;
  return -1;
}

void Shader_CompileAll() {
  for (int i = 0; i < g_shaders.count; ++i) Compile(g_shaders.entries[i]);
  Apply();
}

void Shader_ReleaseAll() {
  GraphicsFlush();
  for (int i = 0; i < g_shaders.count; ++i) {
    GLShader_Destroy(g_shaders.entries[i].program);
    g_shaders.entries[i].program = nullptr;
  }
  Apply();
}

void Shader_FreeAll() {
  Shader_ReleaseAll();
  for (int i = 0; i < g_shaders.count; ++i) {
    ShaderEntry& e = g_shaders.entries[i];
    MEM_FREE(e.name);
    MEM_FREE(e.vertexSource);
    MEM_FREE(e.fragmentSource);
    for (int a = 0; a < e.attributeCount; ++a) MEM_FREE(e.attributes[a]);
    MEM_FREE(e.attributes);
  }
  MEM_FREE(g_shaders.entries);
  g_shaders = ShaderTable{};
  g_current = -1;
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
  g_current = index;
  Apply();
  return true;
}

void Shader_Reset() {
  GraphicsFlush();
  g_current = -1;
  Apply();
}

int Shader_Current() { return g_current; }

int Shader_GetSamplerIndex(int index, const char* name) {
  const ShaderEntry* e = Shader_Get(index);
  return e ? GLShader_SamplerStage(e->program, name) : -1;
}

int Shader_GetUniform(int index, const char* name) {
  const ShaderEntry* e = Shader_Get(index);
  return e ? GLShader_UniformLocation(e->program, name) : -1;
}

bool Shader_SetUniformFloats(int handle, const float* values, int count) {
  ShaderEntry* e = Shader_Get(g_current);
  if (!e || !e->program || handle < 0) return false;
  GraphicsFlush();
  return GLShader_SetUniformFloats(e->program, handle, values, count);
}
