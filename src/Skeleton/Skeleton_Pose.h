#pragma once
// A posed skeleton: the changing state of bones and slots made from shared
// skeleton data, world transforms, attachment vertices in world space and
// the bounds of the bounding-box attachments.
//
// World space is the data's space placed at (x, y), mirrored by the flips;
// with yDown the y axis points down (screen space) and angles still turn
// counter-clockwise as seen.
#include <string>
#include <vector>

#include "Skeleton/Skeleton_Data.h"

namespace skel {

struct Bone {
  const BoneData* data = nullptr;
  int parent = -1;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  bool flipX = false, flipY = false;
  // The rotation the world transform uses: the local rotation turned by
  // the IK constraints (worked out anew at every world update).
  float appliedRotation = 0;
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;  // bone to world
  // What the local transform is placed by: the parent's matrix less what
  // the bone does not inherit (the flips alone for a root).
  float ea = 1, eb = 0, ec = 0, ed = 1;

  void SetToSetupPose();
  float WorldRotation() const;  // degrees of the bone's x axis in world space
  float WorldScaleX() const;
  float WorldScaleY() const;
};

struct Slot {
  const SlotData* data = nullptr;
  int bone = 0;
  Colour colour;
  const Attachment* attachment = nullptr;
  // Deform keys' offsets of the attachment's vertex values; they shape
  // only the attachment they were keyed for.
  std::vector<float> deform;
  const Attachment* deformFor = nullptr;
};

struct IkConstraint {
  const IkConstraintData* data = nullptr;
  float mix = 1;
  int bendDirection = 1;  // 1 positive, -1 negative
};

class Skeleton {
 public:
  explicit Skeleton(const SkeletonData* data);

  const SkeletonData* data;
  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::vector<IkConstraint> iks;  // in the data's order
  std::vector<int> drawOrder;  // slot indices, back to front
  const Skin* skin = nullptr;
  Colour colour;
  float x = 0, y = 0;
  bool flipX = false, flipY = false;

  Bone* FindBone(const std::string& name);
  int FindSlot(const std::string& name) const;
  // The attachment of that slot and name: the current skin first, then the
  // default skin.
  const Attachment* GetAttachment(int slot, const std::string& name) const;
  // Switches skins: slots that showed an attachment of the old skin show
  // the new skin's of the same name (none when it has none); without an old
  // skin, slots take their setup attachments from the new one. Null: none.
  void SetSkin(const Skin* skin);
  // Bones and IK constraints to their setup values.
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
  // What only keys set, draw order and deforms, back to the setup pose.
  void SetKeyedSlotsToSetupPose();
  // World transforms of every bone, then each IK constraint in order, the
  // bones below the ones it turned following.
  void UpdateWorldTransform(bool yDown);

 private:
  void UpdateBones();
  void UpdateBone(Bone& bone);
  void ApplyIk(const IkConstraint& ik);
  // The rotation that turns the bone's x axis towards the point (world).
  float AimRotation(const Bone& bone, float tx, float ty) const;
  float m_fx = 1, m_fy = 1;  // the flips of the world update running
};

// World positions of an attachment's vertices, x, y pairs: the four corners
// of a region (bottom-left, top-left, top-right, bottom-right), one per
// vertex for meshes and bounding boxes.
void Attachment_WorldVertices(const Attachment& a, const Skeleton& skeleton, const Slot& slot,
                              std::vector<float>* out);

// The polygons of the bounding boxes shown by a posed skeleton and their
// box.
struct Bounds {
  std::vector<std::vector<float>> polygons;  // x, y pairs
  std::vector<const Attachment*> boxes;      // the attachment of each polygon
  float minX = 0, minY = 0, maxX = 0, maxY = 0;

  void Update(const Skeleton& skeleton);
  bool ContainsPoint(float px, float py) const;
  // Whether the segment crosses an edge of any polygon.
  bool IntersectsSegment(float x1, float y1, float x2, float y2) const;
};

// Whether the point lies inside the polygon (x, y pairs), by crossings.
bool Polygon_Contains(const std::vector<float>& polygon, float px, float py);
bool Polygon_IntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

}  // namespace skel
