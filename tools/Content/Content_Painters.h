#pragma once
// The painters behind Picture_Paint, one function per kind of picture.
#include <vector>

#include "Content/Content_Pictures.h"

namespace content {

// What a painter gets: the picture, its frame and the colours by role.
struct Brush {
  const Picture& p;
  int frame;
  const PaintContext& ctx;
  Canvas& c;
  cairo_t* cr;
  // The picture's colour of this role, else the palette's entry of that
  // name, else fallback.
  Colour Col(const std::string& role, const char* fallback) const;
  double Num(const std::string& key, double fallback) const;
  std::string Str(const std::string& key, const std::string& fallback) const;
  // Share of the animation done: frame / frames, in [0, 1).
  double Phase() const { return p.frames > 1 ? double(frame) / p.frames : 0.0; }
  // Selects a font file and size.
  bool Font(const std::string& file, double size) const;
};

using Painter = bool (*)(const Brush& b);

// Interface pictures (Content_Pictures.cpp).
bool Paint_Solid(const Brush& b);
bool Paint_Title(const Brush& b);
bool Paint_TitleBack(const Brush& b);
bool Paint_PressStart(const Brush& b);
bool Paint_Meter(const Brush& b);
bool Paint_Bar(const Brush& b);
bool Paint_NotFound(const Brush& b);
bool Paint_Help(const Brush& b);
bool Paint_Cursor(const Brush& b);
bool Paint_RotateCenter(const Brush& b);
bool Paint_Checker(const Brush& b);
// Stage pictures (Content_Stage.cpp).
bool Paint_Block(const Brush& b);
bool Paint_StartPoint(const Brush& b);
bool Paint_Spawner(const Brush& b);
bool Paint_Shadow(const Brush& b);
bool Paint_Capsule(const Brush& b);
bool Paint_Grass(const Brush& b);
bool Paint_Gradation(const Brush& b);
// Stage scenery (Content_Scenery.cpp).
bool Paint_Mask(const Brush& b);
bool Paint_Ground(const Brush& b);
bool Paint_Rock(const Brush& b);
bool Paint_Step(const Brush& b);
bool Paint_Wood(const Brush& b);
bool Paint_Sky(const Brush& b);
bool Paint_Range(const Brush& b);
// Effects (Content_Effects.cpp).
bool Paint_Glow(const Brush& b);
bool Paint_Ring(const Brush& b);
bool Paint_Smoke(const Brush& b);
bool Paint_Slash(const Brush& b);
bool Paint_Droplet(const Brush& b);
bool Paint_MagicCircle(const Brush& b);
bool Paint_MagicLine(const Brush& b);
bool Paint_Laser(const Brush& b);
bool Paint_Beam(const Brush& b);

}  // namespace content
