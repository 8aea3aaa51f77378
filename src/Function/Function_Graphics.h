#pragma once
// The drawing built-ins: draw state, colours, blending and clearing, the flat
// shapes and the primitive builder, textures and texture coordinates, and
// the sprite, background and text drawing built-ins.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Sprite/Sprite_Vector.h"  // Draw_VectorAntiAlias, Draw_VectorAntiAliasLevel

struct CObjInstance;

// Registers every drawing built-in but the rows the 3D family adds.
void Function_Graphics_Register();
// draw_enable_alphablend (also named Vexa_EnableAlphaBlend) and
// draw_texture_flush; the 3D family's registration calls this.
void Function_Graphics_RegisterWith3D();

// The families Function_Graphics_Register is made of.
void Function_Graphics_RegisterState();     // draw state, colour, blend, clear
// Shapes and the primitive builder; installs the builder as the paths' line
// strip drawer.
void Function_Graphics_RegisterShapes();
void Function_Graphics_RegisterTextures();  // textures of the table, sampling
void Function_Graphics_RegisterText();      // fonts and their textures, alignment, text
void Function_Graphics_RegisterSprites();   // sprites and backgrounds with their textures


// Entries the compiled game calls directly.
void draw_set_blend_mode_direct(int32_t mode);
void draw_set_font_direct(int32_t font);
// draw_self for that instance.
void draw_self_direct(CObjInstance* instance);
// A sub-image below 0 takes the instance's image_index truncated; the sprite
// is not checked.
void draw_sprite_ext_direct(CObjInstance* instance, int32_t sprite, int32_t subimage, float x, float y,
                            float xscale, float yscale, float angle, int32_t colour, float alpha);

// The text a drawn value of any kind shows (reals without a fraction as
// integers, others with two decimals, "undefined"...): a new managed text.
char* Draw_ValueToText(const ScriptValue* value);
