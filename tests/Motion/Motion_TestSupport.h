#pragma once
// Builder-made games for the motion, collision, path, timeline and saved
// game tests: the game fixture of the objects' tests, plus sprites of solid
// or partly clear frames, and the tables of this area freed afterwards.
#include <gtest/gtest.h>

#include <string>

#include "Background/Background_Main.h"
#include "Code/Code_Function.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_GameFixture.h"
#include "Path/Path_Main.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Builtin.h"

class MotionFixture : public GameFixture {
 protected:
  void TearDown() override {
    Code_Function_Free();
    Instance_ClearHooks();
    GameFixture::TearDown();  // every area's reset
  }
  // Start with every built-in family registered.
  void StartAll(const vxbuilder::GameDef& game, LinkTable& table, std::initializer_list<const char*> slots = {}) {
    Start(game, table, slots);
    Function_RegisterAll();
  }

  // Built-in variable `name` of inst: read as a real.
  double Get(CObjInstance* inst, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    ScriptValue v = Value_MakeUndefined();
    EXPECT_TRUE(Variable_GetValue(inst, Variable_BuiltIn_Find(name), index, &v)) << name;
    double d = v.Kind() == VALUE_REAL ? v.real : -12345;
    ReleaseValue(&v);
    return d;
  }
  bool Set(CObjInstance* inst, const char* name, ScriptValue v, int32_t index = ARRAY_INDEX_NONE) {
    bool ok = Variable_SetValue(inst, Variable_BuiltIn_Find(name), index, &v);
    ReleaseValue(&v);
    return ok;
  }
  bool Set(CObjInstance* inst, const char* name, double d) { return Set(inst, name, Value_MakeReal(d)); }

  // Calls a built-in with real arguments; the result as a real (-999 when
  // it is not one).
  double Call(const char* name, std::initializer_list<double> args, CObjInstance* self = nullptr,
              CObjInstance* other = nullptr) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue> values;
    for (double d : args) values.push_back(Value_MakeReal(d));
    ScriptValue result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, self, other ? other : self, int(values.size()), values.data());
    double r = result.Kind() == VALUE_REAL ? result.real : -999;
    ReleaseValue(&result);
    return r;
  }
};

// A sprite of w x h frames with its origin; solid(x, y) says which pixels
// are opaque (all of them when null). precise: the sprite has masks.
inline void AddSprite(vxbuilder::GameDef& g, const std::string& name, int w, int h, int ox = 0, int oy = 0,
                      bool precise = false, bool (*solid)(int x, int y) = nullptr) {
  vxbuilder::SpriteDef s;
  s.name = name;
  s.originX = ox;
  s.originY = oy;
  s.precise = precise;
  s.bboxMode = 1;  // the whole frame
  vxbuilder::Image img = vxbuilder::Image::Blank(w, h, 0xFFFFFFFFu);
  if (solid)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!solid(x, y)) img.rgba[(size_t(y) * w + x) * 4 + 3] = 0;
  s.frames.push_back(img);
  g.sprites.push_back(s);
}
