#pragma once
// The game's pictures: each description names a painter, a size, a frame
// count and its colours and texts; the painters draw with cairo.
#include <map>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "Content/Content_Paint.h"

namespace content {

struct Picture {
  std::string name, painter;
  int width = 0, height = 0, frames = 1;
  std::map<std::string, std::string> text;
  std::map<std::string, double> number;
  std::map<std::string, Colour> colour;
  std::vector<std::string> lines;
};

struct PaintContext {
  Fonts* fonts;
  std::map<std::string, Colour> palette;
  std::string sansFont, sansBoldFont, serifBoldFont, cjkFont;
};

// Reads a picture's description (name, painter, size, frames, colours,
// numbers, texts; linesFile relative to in). False with *error when it is
// malformed.
bool Picture_Read(json_object* d, const std::string& in, const PaintContext& ctx, Picture* p, std::string* error);

// Draws frame of the picture onto canvas (already picture-sized and clear).
// False with *error for an unknown painter or a missing font.
bool Picture_Paint(const Picture& p, int frame, const PaintContext& ctx, Canvas* canvas, std::string* error);

}  // namespace content
