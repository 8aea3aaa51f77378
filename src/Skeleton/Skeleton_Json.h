#pragma once
// The skeleton JSON reader: a skeleton JSON text, with region and mesh
// attachments resolved against an atlas, becomes skeleton data.
//
// The format read is the one of four attachment kinds (region, bounding box,
// mesh, skinned mesh) with IK constraints, events and bone, slot, IK,
// deform, draw-order and event timelines. Every name a text refers to must
// exist (parent bones, slot bones, the bones of constraints, the bones,
// slots, constraints, skins, attachments and events of animations, atlas
// regions), the bones must form trees, mesh indices must lie in range and
// numbers must be finite; otherwise the text is refused with a message.
// What that format never had (path and transform constraints, clipping,
// point and linked-mesh attachments, two-colour tints, inherit modes and
// blend modes of later formats, and a later version) is refused too,
// naming it, rather than posed wrongly.
#include <cstddef>
#include <memory>
#include <string>

#include "Skeleton/Skeleton_Atlas.h"
#include "Skeleton/Skeleton_Data.h"

namespace skel {

std::unique_ptr<SkeletonData> Json_ReadSkeleton(const char* text, size_t length, const Atlas& atlas,
                                                std::string* error);

}  // namespace skel
