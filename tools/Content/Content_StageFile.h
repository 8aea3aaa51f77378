#pragma once
// The game's stage, made from game/content/stage.json: its pictures drawn
// and scrambled, its three sprite lists, and the stage file, written under
// OUT_DIR/data/Map/ exactly as the game's stage writer writes them.
#include <string>
#include <vector>

#include "Content/Content_Pictures.h"

namespace content {

// Makes the stage of in/stage.json (nothing when there is none) and adds the
// files written, relative to out, to written.
bool Stage_Make(const std::string& in, const std::string& out, const PaintContext& ctx, std::vector<std::string>* written,
                std::string* error);

}  // namespace content
