/*
 * Makes the 3D drawing, transform, light and model routines callable from scripts under their d3d_
 * names. Most routines here only convert script arguments with the readers of graphics_args and
 * pass them to the D3D_ and Model3D_ functions. Each one is registered inside Zeroed, which sets
 * the result to 0 before the routine runs. Lighting calls write two places, the values kept for
 * shaders and the D3D_ state, and these must stay in step. Function_3D_Register installs the
 * table, and Function_3D_Shutdown releases what scripts have created.
 */
#include "Function/Function_3D.h"

#include <cmath>
#include <cstdio>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Graphics_Args.h"
#include "Graphics/Graphics_3D.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_VertexBuffer.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

using namespace graphics_args;

namespace {

// Passes on either a number or a pointer, as TextureArgument can hold both. F_PrimitiveBegin puts
// -1 in the same place when a primitive has no texture.
TextureArgument Texture(const ScriptValue* a, int n) { return Arg_GetIntOrPtr(a, n); }

// ---- mode and render state -------------------------------------------------------

BUILTIN(F_Start) {
  D3D_SetMode(true);
  // Start and end answer 1 in place of the 0 that Zeroed has set; most of the setters below leave
  // that 0.
  Value_SetReal(result, 1);
}
BUILTIN(F_End) {
  D3D_SetMode(false);
  Value_SetReal(result, 1);
}
BUILTIN(F_SetPerspective) {
  D3D_SetPerspective(Flag(args, 0));
}
BUILTIN(F_SetHidden) {
  D3D_SetHidden(Flag(args, 0));
}
BUILTIN(F_SetDepth) {
  D3D_SetDepth(Float(args, 0));
}
BUILTIN(F_SetLighting) {
  // The shader copy is written first, and the value read back from it goes to D3D_SetLighting, so
  // both sides work from one value. F_LightDefineAmbient and F_LightEnable follow the same
  // pattern.
  Graphics_SetShaderLighting(Flag(args, 0));
  D3D_SetLighting(Graphics_ShaderLighting);
}
BUILTIN(F_SetShading) {
  D3D_SetShading(Flag(args, 0));
}
// Start and end: truncated, then their low 16 bits as an unsigned number.
BUILTIN(F_SetFog) {
  // Values outside 0 to 65535 wrap instead of being clamped: 70000 becomes 70000 - 65536 = 4464,
  // and -1 becomes 65535.
  const auto low16 = [](int32_t v) { return static_cast<float>(static_cast<uint32_t>(v) & 0xFFFFu); };
  D3D_SetFog(Flag(args, 0), static_cast<uint32_t>(Int(args, 1)), low16(Trunc(args, 2)), low16(Trunc(args, 3)));
}
BUILTIN(F_SetCulling) {
  D3D_SetCulling(Flag(args, 0));
}
BUILTIN(F_SetZWriteEnable) {
  D3D_SetZWriteEnable(Flag(args, 0));
}

// ---- primitives and shapes ---------------------------------------------------------

BUILTIN(F_PrimitiveBegin) {
  D3D_PrimitiveBegin(Int(args, 0), -1);
}
BUILTIN(F_PrimitiveBeginTexture) {
  D3D_PrimitiveBegin(Int(args, 0), Texture(args, 1));
}
BUILTIN(F_PrimitiveEnd) { D3D_PrimitiveEnd(); }
BUILTIN(F_Vertex) {
  D3D_Vertex(Float(args, 0), Float(args, 1), Float(args, 2));
}
BUILTIN(F_VertexColour) {
  D3D_VertexColour(Float(args, 0), Float(args, 1), Float(args, 2), Int(args, 3), Float(args, 4));
}
BUILTIN(F_VertexTexture) {
  D3D_VertexTexture(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4));
}
BUILTIN(F_VertexTextureColour) {
  D3D_VertexTextureColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                          Int(args, 5), Float(args, 6));
}
BUILTIN(F_VertexNormal) {
  D3D_VertexNormal(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5));
}
BUILTIN(F_VertexNormalColour) {
  D3D_VertexNormalColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                         Float(args, 5), Int(args, 6), Float(args, 7));
}
BUILTIN(F_VertexNormalTexture) {
  D3D_VertexNormalTexture(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                          Float(args, 5), Float(args, 6), Float(args, 7));
}
BUILTIN(F_VertexNormalTextureColour) {
  D3D_VertexNormalTextureColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                                Float(args, 5), Float(args, 6), Float(args, 7), Int(args, 8), Float(args, 9));
}

using FlatShape = void (*)(float, float, float, float, float, float, TextureArgument, float, float);
// The shape is a template parameter, so each shape gets a plain routine of its own that fits the
// function table. Six floats come first, then the texture, then two more floats, which makes the 9
// arguments given in the entries for block, wall and floor.
template <FlatShape kShape>
BUILTIN(F_FlatShape) {
  kShape(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
         Texture(args, 6), Float(args, 7), Float(args, 8));
}
using RoundShape = void (*)(float, float, float, float, float, float, TextureArgument, float, float, bool, int);
// Same order as F_FlatShape with a flag and a whole number added, which makes 11 arguments.
template <RoundShape kShape>
BUILTIN(F_RoundShape) {
  kShape(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
         Texture(args, 6), Float(args, 7), Float(args, 8), Flag(args, 9), Int(args, 10));
}
// Has a routine of its own because the ellipsoid takes no flag: its whole number is argument 9,
// where F_RoundShape reads the flag.
BUILTIN(F_DrawEllipsoid) {
  D3D_DrawEllipsoid(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                    Texture(args, 6), Float(args, 7), Float(args, 8), Int(args, 9));
}

// ---- projection and world transform ---------------------------------------------------

BUILTIN(F_SetProjection) {
  // The arguments are read into an array first, so that they are converted in order and the long
  // call stays readable. The size of the array, the loop bound and the count in the function table
  // have to change together; the same holds for the 13 values of F_SetProjectionExt.
  float v[9];
  for (int i = 0; i < 9; ++i) v[i] = Float(args, i);
  D3D_SetProjection(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}
BUILTIN(F_SetProjectionExt) {
  float v[13];
  for (int i = 0; i < 13; ++i) v[i] = Float(args, i);
  D3D_SetProjectionExt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
}
BUILTIN(F_SetProjectionOrtho) {
  D3D_SetProjectionOrtho(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4));
}
BUILTIN(F_SetProjectionPerspective) {
  D3D_SetProjectionPerspective(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4));
}

BUILTIN(F_TransformSetIdentity) { D3D_TransformSetIdentity(); }
using Xyz = void (*)(float, float, float);
// Serves both the set and the add form of translation and scaling, as these share one signature.
// F_Angle and F_AxisAngle do the same for the rotations.
template <Xyz kSet>
BUILTIN(F_Xyz) {
  kSet(Float(args, 0), Float(args, 1), Float(args, 2));
}
using Angle = void (*)(float);
template <Angle kSet>
BUILTIN(F_Angle) {
  kSet(Float(args, 0));
}
using AxisAngle = void (*)(float, float, float, float);
template <AxisAngle kSet>
BUILTIN(F_AxisAngle) {
  kSet(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}

BUILTIN(F_StackClear) { D3D_TransformStackClear(); }
using StackOp = bool (*)();
// Turns the bool of a stack operation into 1 or 0 for the script, so a script can tell whether a
// push or pop took effect.
template <StackOp kOp>
BUILTIN(F_StackOp) {
  Value_SetReal(result, kOp() ? 1 : 0);
}

BUILTIN(F_TransformVertex) {
  // This routine tests its own argument count, and its table entry is marked BUILTIN_COUNT_ROUTINE
  // to match. After either report the function returns at once, and the result stays the 0 set by
  // Zeroed.
  if (argc != 3) return Code_Error_Report("Illegal argument count or type", true);
  for (int i = 0; i < 3; ++i)
    if (args[i].Kind() != VALUE_REAL) return Code_Error_Report("Illegal argument type", true);
  // The point is narrowed to single floats, transformed in place and widened again, so the
  // returned array carries float precision: an input of 0.1 comes back as about 0.10000000149 even
  // under an identity transform.
  float x = static_cast<float>(args[0].real), y = static_cast<float>(args[1].real),
        z = static_cast<float>(args[2].real);
  D3D_TransformVertex(&x, &y, &z);
  const double values[3] = {x, y, z};
  // Replaces the 0 from Zeroed with an array of x, y and z.
  ScriptArray_FromReals(result, 3, values);
}

// ---- lights ---------------------------------------------------------------------------

// The light index of argument 0 (truncated), or -1 after the report.
int LightIndex(const ScriptValue* args) {
  // Truncation happens before the range test, so 7.9 is light 7 and -0.5 is light 0, while 8 and
  // -1 are refused. Callers take a negative return as already reported: they set the result to -1
  // and change nothing.
  const int32_t index = Trunc(args, 0);
  if (index < 0 || index >= GRAPHICS_LIGHT_COUNT) {
    Code_Error_Report("Light index out of range - must be between 0 and 7 (inclusive)", false);
    return -1;
  }
  return index;
}

// The opaque device colour of a script colour, and its shader entry.
uint32_t LightColour(int32_t colour, ShaderLightEntry* entry) {
  // The packed colour has alpha in the top byte, then red, green and blue, while the shader entry
  // wants red, green, blue, alpha from 0 to 1. A packed 0xFFFF8000 therefore gives about 1.0,
  // 0.502, 0.0 and 1.0. The packed form is returned because the D3D_ light calls take it.
  const uint32_t c = Colour_MakeARGB(static_cast<uint32_t>(colour), 255);
  entry->colour[0] = ((c >> 16) & 0xFF) / 255.0f;
  entry->colour[1] = ((c >> 8) & 0xFF) / 255.0f;
  entry->colour[2] = (c & 0xFF) / 255.0f;
  entry->colour[3] = ((c >> 24) & 0xFF) / 255.0f;
  return c;
}

BUILTIN(F_LightDefineAmbient) {
  // A value that is not a number is ignored without a report, and the ambient colour stays as it
  // was.
  if (args[0].Kind() != VALUE_REAL) return;
  // The shader side keeps the script colour as given; only the value for D3D_LightDefineAmbient is
  // packed with full alpha.
  Graphics_SetShaderAmbient(static_cast<uint32_t>(Trunc(args, 0)));
  D3D_LightDefineAmbient(Colour_MakeARGB(Graphics_ShaderAmbient, 255));
}

BUILTIN(F_LightDefineDirection) {
  const int index = LightIndex(args);
  if (index < 0) return Value_SetReal(result, -1);
  // Works on a copy of the light's entry and stores it in one call once all fields are set, so the
  // shared entry is not seen half changed.
  ShaderLightEntry e = Graphics_ShaderLights[index];
  const uint32_t colour = LightColour(Trunc(args, 4), &e);
  const float dx = Float(args, 1), dy = Float(args, 2), dz = Float(args, 3);
  // A zero vector has no direction: it stays zero (the light then adds
  // nothing) instead of 0 times infinity.
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // For the direction (0, 3, 4) the length is 5 and f is 0.2. The shader entry gets the reversed
  // unit vector (0, -0.6, -0.8), and D3D_LightDefineDirection gets (0, 0.6, 0.8).
  const float f = length > 0.0f ? 1.0f / length : 0.0f;
  e.direction[0] = -dx * f;
  e.direction[1] = -dy * f;
  e.direction[2] = -dz * f;
  // The fourth component is 1 here and 0 in F_LightDefinePoint, which tells the two kinds of light
  // apart in the entry. The position is cleared so that nothing remains of a point light defined
  // earlier under the same index.
  e.direction[3] = 1.0f;
  e.position[0] = e.position[1] = e.position[2] = e.position[3] = 0.0f;
  Graphics_SetShaderLight(index, e);
  D3D_LightDefineDirection(index, dx * f, dy * f, dz * f, colour);
}

BUILTIN(F_LightDefinePoint) {
  const int index = LightIndex(args);
  if (index < 0) return Value_SetReal(result, -1);
  ShaderLightEntry e = Graphics_ShaderLights[index];
  const uint32_t colour = LightColour(Trunc(args, 5), &e);
  const float x = Float(args, 1), y = Float(args, 2), z = Float(args, 3), range = Float(args, 4);
  // Clearing the whole direction, its fourth component included, removes an earlier directional
  // light from this index. The range then travels as the fourth component of the position.
  e.direction[0] = e.direction[1] = e.direction[2] = e.direction[3] = 0.0f;
  e.position[0] = x;
  e.position[1] = y;
  e.position[2] = z;
  e.position[3] = range;
  Graphics_SetShaderLight(index, e);
  D3D_LightDefinePoint(index, x, y, z, range, colour);
}

BUILTIN(F_LightEnable) {
  const int index = LightIndex(args);
  if (index < 0) return Value_SetReal(result, -1);
  // The stored flag is read back for the device call, so the shader's view of the light and the
  // device's agree.
  Graphics_SetShaderLightEnabled(index, Flag(args, 1));
  D3D_LightEnable(index, Graphics_ShaderLightEnabled[index]);
}

// ---- models ---------------------------------------------------------------------------

BUILTIN(F_ModelCreate) { Value_SetReal(result, Model3D_Create()); }
BUILTIN(F_ModelDestroy) {
  Model3D_Destroy(Int(args, 0));
}
BUILTIN(F_ModelClear) {
  Model3D_Clear(Int(args, 0));
}

BUILTIN(F_ModelLoad) {
  // The result has three values: -1 for unsuitable arguments, 0 when no file is found, and 1 once
  // a path is known. It is set before the file is read, so 1 says only that the file was found.
  Value_SetReal(result, -1);
  if (argc < 2 || args[0].Kind() != VALUE_REAL || args[1].Kind() != VALUE_STRING) return;
  const char* name = args[1].str ? args[1].str : "";
  char path[1024];
  // The save area is searched before the bundle, so a file saved by the game takes the place of a
  // bundled one with the same name. A save path that cannot be built also falls through to the
  // bundle.
  bool found = LoadSave_SaveFileExists(name) && LoadSave_SavePath(path, sizeof path, name);
  if (!found) found = LoadSave_BundleFileExists(name) && LoadSave_BundlePath(path, sizeof path, name);
  if (!found) {
    rel_csol.Output("d3d_model_load - unable to find file %s\n", name);
    Value_SetReal(result, 0);
    return;
  }
  Value_SetReal(result, 1);
  const int index = Real_RoundToInt32(args[0].real);
  size_t size = 0;
  // The file is read only when the model exists; otherwise data stays null and size 0. The buffer
  // belongs to this function and is freed after the load.
  uint8_t* data = Model3D_Get(index) ? LoadSave_ReadPath(path, &size) : nullptr;
  Model3D_Load(index, data, size);
  MEM_FREE(data);
}

BUILTIN(F_ModelSave) {
  Value_SetReal(result, -1);
  if (argc < 2 || args[0].Kind() != VALUE_REAL || args[1].Kind() != VALUE_STRING) return;
  char path[LOADSAVE_PATH_SIZE];
  // The path is settled before the model is turned into text, so an unusable name costs no work
  // and leaves nothing to free.
  if (!LoadSave_SavePath(path, sizeof path, args[1].str ? args[1].str : "")) return;
  size_t size = 0;
  // The text is owned here and freed after writing. A null text ends the call without touching the
  // file.
  char* text = Model3D_Write(Real_RoundToInt32(args[0].real), &size);
  if (!text) return;
  LoadSave_WriteSaveFile(path, text, size);  // a failure is said there
  MEM_FREE(text);
}

BUILTIN(F_ModelDraw) {
  Model3D_Draw(Int(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Texture(args, 4));
}

// Appends a command of kind K from the arguments after the model index,
// converted as the kind's slots say.
template <int K>
BUILTIN(F_ModelAdd) {
  // The slot string has one letter for each value after the model index, so slot i reads argument
  // i + 1. The entry in the function table must therefore allow for one argument more than the
  // string has letters.
  const char* slots = Model3D_Slots(K);
  int n = 0;
  while (slots[n]) ++n;
  // Zero-filled, so the values beyond the kind's slots are 0 when the whole array goes to
  // Model3D_AddCommand.
  Model3DValue v[MODEL3D_VALUES] = {};
  for (int i = 0; i < n; ++i) {
    switch (slots[i]) {
      // Converted as a whole number but stored as a float, unlike 'c' and 'n', which stay whole
      // numbers. The reader of the command has to use the same member of the value as this switch
      // does.
      case 'k': v[i].f = static_cast<float>(Int(args, i + 1)); break;
      case 'c':
      case 'n': v[i].i = Int(args, i + 1); break;
      case 'b': v[i].i = Flag(args, i + 1) ? 1 : 0; break;
      default: v[i].f = Float(args, i + 1); break;
    }
  }
  Model3D_AddCommand(Int(args, 0), K, v);
}

// Results are 0 unless a routine sets another.
template <BuiltinRoutine kRoutine>
BUILTIN(Zeroed) {
  // Has to come before the call: many routines set no result, and others return early on bad
  // arguments. Afterwards it would wipe out results such as the index from F_ModelCreate.
  Value_SetReal(result, 0);
  kRoutine(result, self, other, argc, args);
}


}  // namespace

void Function_3D_Register() {
  // Names ending in color and colour are pairs that share one routine, so both spellings need the
  // same count. The number in F_ModelAdd<K> is the command kind handed to Model3D_Slots and
  // Model3D_AddCommand, so changing it changes which command is recorded. The three entries
  // wrapped in BuiltinCountBy are those whose routines look at argc themselves.
  static const BuiltinEntry entries[] = {
      {"d3d_start", Zeroed<F_Start>, 0},
      {"d3d_end", Zeroed<F_End>, 0},
      {"d3d_set_perspective", Zeroed<F_SetPerspective>, 1},
      {"d3d_set_hidden", Zeroed<F_SetHidden>, 1},
      {"d3d_set_depth", Zeroed<F_SetDepth>, 1},
      {"d3d_set_lighting", Zeroed<F_SetLighting>, 1},
      {"d3d_set_shading", Zeroed<F_SetShading>, 1},
      {"d3d_set_fog", Zeroed<F_SetFog>, 4},
      {"d3d_set_culling", Zeroed<F_SetCulling>, 1},
      {"d3d_set_zwriteenable", Zeroed<F_SetZWriteEnable>, 1},

      {"d3d_primitive_begin", Zeroed<F_PrimitiveBegin>, 1},
      {"d3d_primitive_begin_texture", Zeroed<F_PrimitiveBeginTexture>, 2},
      {"d3d_primitive_end", Zeroed<F_PrimitiveEnd>, 0},
      {"d3d_vertex", Zeroed<F_Vertex>, 3},
      {"d3d_vertex_color", Zeroed<F_VertexColour>, 5},
      {"d3d_vertex_colour", Zeroed<F_VertexColour>, 5},
      {"d3d_vertex_texture", Zeroed<F_VertexTexture>, 5},
      {"d3d_vertex_texture_color", Zeroed<F_VertexTextureColour>, 7},
      {"d3d_vertex_texture_colour", Zeroed<F_VertexTextureColour>, 7},
      {"d3d_vertex_normal", Zeroed<F_VertexNormal>, 6},
      {"d3d_vertex_normal_color", Zeroed<F_VertexNormalColour>, 8},
      {"d3d_vertex_normal_colour", Zeroed<F_VertexNormalColour>, 8},
      {"d3d_vertex_normal_texture", Zeroed<F_VertexNormalTexture>, 8},
      {"d3d_vertex_normal_texture_color", Zeroed<F_VertexNormalTextureColour>, 10},
      {"d3d_vertex_normal_texture_colour", Zeroed<F_VertexNormalTextureColour>, 10},
      {"d3d_draw_block", Zeroed<F_FlatShape<D3D_DrawBlock>>, 9},
      {"d3d_draw_cylinder", Zeroed<F_RoundShape<D3D_DrawCylinder>>, 11},
      {"d3d_draw_cone", Zeroed<F_RoundShape<D3D_DrawCone>>, 11},
      {"d3d_draw_ellipsoid", Zeroed<F_DrawEllipsoid>, 10},
      {"d3d_draw_wall", Zeroed<F_FlatShape<D3D_DrawWall>>, 9},
      {"d3d_draw_floor", Zeroed<F_FlatShape<D3D_DrawFloor>>, 9},

      {"d3d_set_projection", Zeroed<F_SetProjection>, 9},
      {"d3d_set_projection_ext", Zeroed<F_SetProjectionExt>, 13},
      {"d3d_set_projection_ortho", Zeroed<F_SetProjectionOrtho>, 5},
      {"d3d_set_projection_perspective", Zeroed<F_SetProjectionPerspective>, 5},
      {"d3d_transform_set_identity", Zeroed<F_TransformSetIdentity>, 0},
      {"d3d_transform_set_translation", Zeroed<F_Xyz<D3D_TransformSetTranslation>>, 3},
      {"d3d_transform_set_scaling", Zeroed<F_Xyz<D3D_TransformSetScaling>>, 3},
      {"d3d_transform_set_rotation_x", Zeroed<F_Angle<D3D_TransformSetRotationX>>, 1},
      {"d3d_transform_set_rotation_y", Zeroed<F_Angle<D3D_TransformSetRotationY>>, 1},
      {"d3d_transform_set_rotation_z", Zeroed<F_Angle<D3D_TransformSetRotationZ>>, 1},
      {"d3d_transform_set_rotation_axis", Zeroed<F_AxisAngle<D3D_TransformSetRotationAxis>>, 4},
      {"d3d_transform_add_translation", Zeroed<F_Xyz<D3D_TransformAddTranslation>>, 3},
      {"d3d_transform_add_scaling", Zeroed<F_Xyz<D3D_TransformAddScaling>>, 3},
      {"d3d_transform_add_rotation_x", Zeroed<F_Angle<D3D_TransformAddRotationX>>, 1},
      {"d3d_transform_add_rotation_y", Zeroed<F_Angle<D3D_TransformAddRotationY>>, 1},
      {"d3d_transform_add_rotation_z", Zeroed<F_Angle<D3D_TransformAddRotationZ>>, 1},
      {"d3d_transform_add_rotation_axis", Zeroed<F_AxisAngle<D3D_TransformAddRotationAxis>>, 4},
      {"d3d_transform_stack_clear", Zeroed<F_StackClear>, 0},
      {"d3d_transform_stack_empty", Zeroed<F_StackOp<D3D_TransformStackEmpty>>, 0},
      {"d3d_transform_stack_push", Zeroed<F_StackOp<D3D_TransformStackPush>>, 0},
      {"d3d_transform_stack_pop", Zeroed<F_StackOp<D3D_TransformStackPop>>, 0},
      {"d3d_transform_stack_top", Zeroed<F_StackOp<D3D_TransformStackTop>>, 0},
      {"d3d_transform_stack_discard", Zeroed<F_StackOp<D3D_TransformStackDiscard>>, 0},
      BuiltinCountBy({"d3d_transform_vertex", Zeroed<F_TransformVertex>, 3}, BUILTIN_COUNT_ROUTINE),

      {"d3d_light_define_ambient", Zeroed<F_LightDefineAmbient>, 1},
      {"d3d_light_define_direction", Zeroed<F_LightDefineDirection>, 5},
      {"d3d_light_define_point", Zeroed<F_LightDefinePoint>, 6},
      {"d3d_light_enable", Zeroed<F_LightEnable>, 2},

      {"d3d_model_create", Zeroed<F_ModelCreate>, 0},
      {"d3d_model_destroy", Zeroed<F_ModelDestroy>, 1},
      {"d3d_model_clear", Zeroed<F_ModelClear>, 1},
      BuiltinCountBy({"d3d_model_load", Zeroed<F_ModelLoad>, 2}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"d3d_model_save", Zeroed<F_ModelSave>, 2}, BUILTIN_COUNT_ROUTINE),
      {"d3d_model_draw", Zeroed<F_ModelDraw>, 5},
      {"d3d_model_primitive_begin", Zeroed<F_ModelAdd<0>>, 2},
      {"d3d_model_primitive_end", Zeroed<F_ModelAdd<1>>, 1},
      {"d3d_model_vertex", Zeroed<F_ModelAdd<2>>, 4},
      {"d3d_model_vertex_color", Zeroed<F_ModelAdd<3>>, 6},
      {"d3d_model_vertex_colour", Zeroed<F_ModelAdd<3>>, 6},
      {"d3d_model_vertex_texture", Zeroed<F_ModelAdd<4>>, 6},
      {"d3d_model_vertex_texture_color", Zeroed<F_ModelAdd<5>>, 8},
      {"d3d_model_vertex_texture_colour", Zeroed<F_ModelAdd<5>>, 8},
      {"d3d_model_vertex_normal", Zeroed<F_ModelAdd<6>>, 7},
      {"d3d_model_vertex_normal_color", Zeroed<F_ModelAdd<7>>, 9},
      {"d3d_model_vertex_normal_colour", Zeroed<F_ModelAdd<7>>, 9},
      {"d3d_model_vertex_normal_texture", Zeroed<F_ModelAdd<8>>, 9},
      {"d3d_model_vertex_normal_texture_color", Zeroed<F_ModelAdd<9>>, 11},
      {"d3d_model_vertex_normal_texture_colour", Zeroed<F_ModelAdd<9>>, 11},
      {"d3d_model_block", Zeroed<F_ModelAdd<10>>, 9},
      {"d3d_model_cylinder", Zeroed<F_ModelAdd<11>>, 11},
      {"d3d_model_cone", Zeroed<F_ModelAdd<12>>, 11},
      {"d3d_model_ellipsoid", Zeroed<F_ModelAdd<13>>, 10},
      {"d3d_model_wall", Zeroed<F_ModelAdd<14>>, 9},
      {"d3d_model_floor", Zeroed<F_ModelAdd<15>>, 9},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);

  Function_Graphics_RegisterWith3D();
}

void Function_3D_Shutdown() {
  // Scripts need not have destroyed their models, so all of them are freed here, and model indices
  // a script still holds are of no use afterwards. The light reset is needed as well because light
  // definitions outlast the script call that made them.
  Model3D_FreeAll();
  VertexBuffer_FreeAll();
  D3D_LightsReset();
}
