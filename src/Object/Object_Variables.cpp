// The built-in variables of instance state that events, passes and the
// instance built-ins rely on: identity, flags, depth, alarms and the image.
// (Position and motion belong to the motion work.)
#include "Object/Object_Variables.h"

#include <cmath>

#include "Value/Value_Rules.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Names.h"

double Variable_NumberOf(const ScriptValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL:
      return v->real;
    case VALUE_INT32:
      return v->v32;
    case VALUE_INT64:
      // Above 2^53 a double cannot hold each integer, so 9007199254740993 reads as
      // 9007199254740992.
      return double(v->v64);
    default:
      return 0;
  }
}

namespace {

// Returns true so that a getter can store its number and report success in one statement.
bool Real(ScriptValue* out, double d) {
  Value_SetReal(out, d);
  return true;
}

// Defines a getter whose expression is evaluated with inst in scope. The array index parameter has
// no name because these variables ignore it.
#define VX_GET(name, expr)                                         \
  bool Get_##name(CObjInstance* inst, int32_t, ScriptValue* out) { \
    return Real(out, double(expr));                                \
  }

// Flags are turned into 1 or 0. Getters here without a matching setter below are registered as a
// name and getter alone.
VX_GET(id, inst->id)
VX_GET(object_index, inst->objectIndex)
VX_GET(depth, inst->depth)
VX_GET(visible, inst->visible ? 1 : 0)
VX_GET(solid, inst->solid ? 1 : 0)
VX_GET(persistent, inst->persistent ? 1 : 0)
VX_GET(image_index, inst->imageIndex)
VX_GET(image_speed, inst->imageSpeed)
VX_GET(image_number, inst->GetImageNumber())
VX_GET(image_xscale, inst->imageXscale)
VX_GET(image_yscale, inst->imageYscale)
VX_GET(image_angle, inst->imageAngle)
VX_GET(image_alpha, inst->imageAlpha)
VX_GET(image_blend, inst->imageBlend)
VX_GET(sprite_index, inst->spriteIndex)
VX_GET(mask_index, inst->maskIndex)
#undef VX_GET

// The sprite's size and origin scaled by the instance; 0 when the sprite
// index names no sprite. Products in single precision, as the instance
// holds its scales.
template <int32_t CSprite::*field, float CObjInstance::*scale>
bool GetSpriteScaled(CObjInstance* inst, int32_t, ScriptValue* out) {
  // The sign of the scale is kept: a width of 32 at an x scale of -0.5 reads as -16.
  const CSprite* s = Sprite_Data(inst->spriteIndex);
  return Real(out, s ? double(float(s->*field) * inst->*scale) : 0.0);
}

// Setters read the value as a number (undefined and other kinds give 0).
bool Set_depth(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Depth goes through Instance_SetDepth instead of a plain store, unlike the other numbers here.
  // Keep that call when changing this setter.
  Instance_SetDepth(inst, float(Variable_NumberOf(v)));
  return true;
}
bool Set_visible(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // The flag keeps just the truth of the number, so a script that writes 5 reads back 1.
  inst->visible = Real_IsTrue(Variable_NumberOf(v));
  return true;
}
bool Set_solid(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->solid = Real_IsTrue(Variable_NumberOf(v));
  return true;
}
bool Set_persistent(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->persistent = Real_IsTrue(Variable_NumberOf(v));
  return true;
}
bool Set_image_index(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Stored with its fraction and sign. No wrapping to the number of images happens here.
  inst->imageIndex = float(Variable_NumberOf(v));
  return true;
}
bool Set_image_speed(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->imageSpeed = float(Variable_NumberOf(v));
  return true;
}
// Shared by both scale setters. The value is narrowed to a float before it is compared, so writing
// 0.1 twice marks the box once, although a script reads 0.1 back as about 0.1000000015.
bool SetScale(CObjInstance* inst, float* field, const ScriptValue* v) {
  float f = float(Variable_NumberOf(v));
  // The box depends on the scale, so a real change marks it for recomputing. The test must come
  // before the store, or old and new would be equal. NaN differs even from itself and marks the
  // box on each write.
  if (f != *field) inst->bboxDirty = true;
  *field = f;
  return true;
}
bool Set_image_xscale(CObjInstance* inst, int32_t, const ScriptValue* v) { return SetScale(inst, &inst->imageXscale, v); }
bool Set_image_yscale(CObjInstance* inst, int32_t, const ScriptValue* v) { return SetScale(inst, &inst->imageYscale, v); }
bool Set_image_angle(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Leaves the store to the instance's own method, so this setter does not touch bboxDirty itself.
  inst->SetImageAngle(float(Variable_NumberOf(v)));
  return true;
}
bool Set_image_alpha(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->imageAlpha = float(Variable_NumberOf(v));
  return true;
}
bool Set_image_blend(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Goes through 64 bits and keeps the low 32, so -1 becomes 0xFFFFFFFF and 4294967551 becomes
  // 255.
  inst->imageBlend = uint32_t(Real_ToInt64(Variable_NumberOf(v)));
  return true;
}
bool Set_sprite_index(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Rounds instead of cutting off, so 2.7 selects sprite 3. The index is not checked: one that
  // names no sprite is stored as well, and the scaled size getters then read 0.
  int32_t s = Real_RoundToInt32(Variable_NumberOf(v));
  // Another sprite can mean another box. Rewriting the current index leaves the box valid and
  // costs no recomputation.
  if (s != inst->spriteIndex) inst->bboxDirty = true;
  inst->spriteIndex = s;
  return true;
}
bool Set_mask_index(CObjInstance* inst, int32_t, const ScriptValue* v) {
  int32_t s = Real_RoundToInt32(Variable_NumberOf(v));
  // The mask marks the box in the same way as the sprite, and again the comparison has to precede
  // the store.
  if (s != inst->maskIndex) inst->bboxDirty = true;
  inst->maskIndex = s;
  return true;
}

// alarm[i]: without an index alarm 0.
int32_t AlarmIndex(int32_t index) { return index == ARRAY_INDEX_NONE ? 0 : index; }
bool Get_alarm(CObjInstance* inst, int32_t index, ScriptValue* out) {
  // Only the missing index is translated, to alarm 0. Any other index reaches GetAlarm unchecked.
  return Real(out, inst->GetAlarm(AlarmIndex(index)));
}
bool Set_alarm(CObjInstance* inst, int32_t index, const ScriptValue* v) {
  // Alarms are whole numbers, converted with Real_ToInt32 and not with the rounding conversion the
  // sprite and mask indices use.
  inst->SetAlarm(AlarmIndex(index), Real_ToInt32(Variable_NumberOf(v)));
  return true;
}

}  // namespace

void Object_Variables_Register() {
  // Rows hold a name, a getter and, where scripts may write, a setter. The id, object_index,
  // image_number and four scaled sprite rows have no setter. Widths and x offsets go with the x
  // scale, heights and y offsets with the y scale. Being static, the table outlives this call.
  static constexpr BuiltinVariableEntry rows[] = {
      {"id", Get_id},
      {"object_index", Get_object_index},
      {"depth", Get_depth, Set_depth},
      {"visible", Get_visible, Set_visible},
      {"solid", Get_solid, Set_solid},
      {"persistent", Get_persistent, Set_persistent},
      {"alarm", Get_alarm, Set_alarm},
      {"image_index", Get_image_index, Set_image_index},
      {"image_speed", Get_image_speed, Set_image_speed},
      {"image_number", Get_image_number},
      {"image_xscale", Get_image_xscale, Set_image_xscale},
      {"image_yscale", Get_image_yscale, Set_image_yscale},
      {"image_angle", Get_image_angle, Set_image_angle},
      {"image_alpha", Get_image_alpha, Set_image_alpha},
      {"image_blend", Get_image_blend, Set_image_blend},
      {"sprite_index", Get_sprite_index, Set_sprite_index},
      {"mask_index", Get_mask_index, Set_mask_index},
      {"sprite_width", GetSpriteScaled<&CSprite::m_width, &CObjInstance::imageXscale>},
      {"sprite_height", GetSpriteScaled<&CSprite::m_height, &CObjInstance::imageYscale>},
      {"sprite_xoffset", GetSpriteScaled<&CSprite::m_originX, &CObjInstance::imageXscale>},
      {"sprite_yoffset", GetSpriteScaled<&CSprite::m_originY, &CObjInstance::imageYscale>},
  };
  Variable_BuiltIn_AddAll(rows);
}
