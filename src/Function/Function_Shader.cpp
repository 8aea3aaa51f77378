/*
 * Script built-ins that select and query shaders, upload float arrays to uniforms and bind
 * textures to stages. The four that take a shader index pass it through ShaderArg, which reports a
 * bad one and lets the caller stop on a negative value. Queries store their failure answer before
 * that check, so an early return still gives the script a defined number. Function_Shader_Register
 * puts them all in the built-in table and has to run before scripts can call them.
 */
#include "Function/Function_Shader.h"

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Shader.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

namespace {

// The shader named by argument n; reports "Illegal shader handle" and gives
// -1 when it is outside the table.
int ShaderArg(const ScriptValue* args, int n) {
  // Index 0 is a valid shader, so callers must test for a negative value and not for zero.
  const int index = Arg_GetInt(args, n);
  if (Shader_Get(index)) return index;
  Code_Error_Report("Illegal shader handle", false);
  return -1;
}

BUILTIN(F_ShaderSet) {
  const int index = ShaderArg(args, 0);
  // After a bad handle the shader in use stays as it was.
  if (index >= 0) Shader_Set(index);
}

BUILTIN(F_ShaderReset) {
  Shader_Reset();
}

BUILTIN(F_ShaderGetSamplerIndex) {
  Value_SetReal(result, -1.0);
  const int index = ShaderArg(args, 0);
  if (index < 0) return;
  const char* name = Arg_GetString(args, 1);
  // The answer stays -1 when the name argument yields no string.
  if (name) Value_SetReal(result, Shader_GetSamplerIndex(index, name));
}

BUILTIN(F_ShaderGetUniform) {
  Value_SetReal(result, -1.0);
  const int index = ShaderArg(args, 0);
  if (index < 0) return;
  const char* name = Arg_GetString(args, 1);
  if (name) Value_SetReal(result, Shader_GetUniform(index, name));
}

BUILTIN(F_ShaderIsCompiled) {
  Value_SetReal(result, 0.0);
  const int index = ShaderArg(args, 0);
  if (index >= 0) Value_SetReal(result, Shader_IsCompiled(index) ? 1.0 : 0.0);
}

// The reals of the array's first row (any other element counts as 0).
BUILTIN(F_ShaderSetUniformFArray) {
  const int handle = Arg_GetInt(args, 0);
  // Anything but an array with at least one row is ignored without a message.
  if (args[1].Kind() != VALUE_ARRAY || !args[1].arr || args[1].arr->rowCount < 1) return;
  const ScriptArrayRow& row = args[1].arr->rows[0];
  if (row.count <= 0) return;
  // The temporary copy has one float per element and is freed right after the upload. The early
  // return above keeps the size positive.
  auto* values = static_cast<float*>(MEM_ALLOC(sizeof(float) * static_cast<size_t>(row.count)));
  for (int i = 0; i < row.count; ++i) {
    const ScriptValue& v = row.values[i];
    switch (v.Kind()) {
      case VALUE_REAL: values[i] = static_cast<float>(v.real); break;
      case VALUE_INT32: values[i] = static_cast<float>(v.v32); break;
      case VALUE_INT64: values[i] = static_cast<float>(v.v64); break;
      default: values[i] = 0.0f; break;
    }
  }
  Shader_SetUniformFloats(handle, values, row.count);
  MEM_FREE(values);
}

// Stages outside 0..8 are ignored; -1 (or anything that names no texture)
// clears the stage.
BUILTIN(F_TextureSetStage) {
  const int stage = Arg_GetInt(args, 0);
  const TextureArgument texture = Arg_GetIntOrPtr(args, 1);
  if (stage < 0 || stage > 8) return;
  // Flushing first lets geometry already batched be drawn with the old texture; an out-of-range
  // stage returns before this and costs no flush.
  GraphicsFlush();
  Texture_SetStage(stage, TextureArgument_GetDeviceTexture(texture));
}


}  // namespace

void Function_Shader_Register() {
  // Entries follow the count mode given to AddAll below, except the three wrapped in
  // BuiltinCountBy, which carry their own.
  static const BuiltinEntry entries[] = {
      {"shader_set", F_ShaderSet, 1},
      {"shader_reset", F_ShaderReset, 0},
      BuiltinCountBy({"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2}, BUILTIN_COUNT_CALL_MINUS_ONE),
      BuiltinCountBy({"shader_get_uniform", F_ShaderGetUniform, 2}, BUILTIN_COUNT_CALL_MINUS_ONE),
      BuiltinCountBy({"shader_is_compiled", F_ShaderIsCompiled, 1}, BUILTIN_COUNT_CALL_ZERO),
      {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
      {"texture_set_stage", F_TextureSetStage, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
