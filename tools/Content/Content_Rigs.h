#pragma once
// The game's rigs (characters made of parts): each part's picture drawn
// with cairo, each motion a list of keys giving part angles and offsets,
// all written in the game's rig formats under OUT/data/Doll/<rig>/, the
// pictures scrambled.
#include <map>
#include <string>
#include <vector>

#include "Content/Content_Paint.h"

namespace content {

// One part's picture: a painter, its size, the pivot (the sprite's origin),
// colours by role and numbers by name.
struct PartPicture {
  std::string painter;
  int width = 0, height = 0, originX = 0, originY = 0;
  std::map<std::string, Colour> colour;
  std::map<std::string, double> number;
  Colour Col(const std::string& role, const Colour& fallback) const;
  double Num(const std::string& key, double fallback) const;
};

// Draws the part's picture onto a canvas of its size; false with *error for
// an unknown painter.
bool RigPart_Paint(const PartPicture& p, Canvas* canvas, std::string* error);

// Reads IN/rigs.json and writes every rig under OUT/data/Doll/; the written
// files (relative to OUT) are appended. With sheetPath, also draws a sheet
// of every rig in a few keys of its motions.
bool MakeRigs(const std::string& in, const std::string& out, const std::string& sheetPath,
              std::vector<std::string>* written, std::string* error);

}  // namespace content
