#pragma once
// The skeleton JSON reader: a skeleton JSON text, with region and mesh
// attachments resolved against an atlas, becomes skeleton data.
//
// Every name a text refers to must exist (parent bones, slot bones, the
// bones and slots of skins and animations, atlas regions), the bones must
// form trees, mesh indices must lie in range and numbers must be finite;
// otherwise the text is refused with a message. Parts of the format this
// layer does not read (constraints, events, deform and draw-order
// timelines, path, point, clipping and linked-mesh attachments, inherit
// modes other than the normal one, blend modes) are skipped and named once
// each in *ignored.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Skeleton/Skeleton_Atlas.h"
#include "Skeleton/Skeleton_Data.h"

namespace skel {

std::unique_ptr<SkeletonData> Json_ReadSkeleton(const char* text, size_t length, const Atlas& atlas,
                                                std::string* error, std::vector<std::string>* ignored);

}  // namespace skel
