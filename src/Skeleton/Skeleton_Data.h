#pragma once
// The skeletal-animation layer's read-only data: what a skeleton JSON text
// and its atlas describe. Bones, slots, skins with their attachments and
// animations with their timelines. Everything is shared by every pose made
// from it; a pose (Skeleton_Pose.h) holds the changing state.
//
// Coordinates are the format's: y up, angles in degrees counter-clockwise.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skel {

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
};

struct BoneData {
  std::string name;
  int parent = -1;  // index into the data's bones, -1 for a root
  float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  // Without inherited rotation or scale the bone keeps its own, whatever
  // its parent's; its place still follows the parent.
  bool inheritRotation = true, inheritScale = true;
  bool flipX = false, flipY = false;  // mirrors the bone's own x or y axis
};

struct SlotData {
  std::string name;
  int bone = 0;
  Colour colour;
  std::string attachment;  // the setup attachment's name
  bool hasAttachment = false;
  bool additive = false;  // drawn with additive blending
};

// Turns one bone (its x axis towards the target) or a parent and its child
// (the child's tip on the target, the joint bending the way bendPositive
// says) towards a target bone; mix 0 leaves them, 1 turns them fully.
struct IkConstraintData {
  std::string name;
  std::vector<int> bones;  // one bone, or a parent and its child
  int target = 0;
  float mix = 1;
  bool bendPositive = true;
};

// An event's name and its values, also the defaults of its keys.
struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

// The kinds the glue tells apart; the numbers are the ones it stores.
enum AttachmentKind : int32_t {
  ATTACHMENT_REGION = 0,
  ATTACHMENT_BOUNDING_BOX = 1,
  ATTACHMENT_MESH = 2,
  ATTACHMENT_WEIGHTED_MESH = 3,
};

struct Attachment {
  AttachmentKind kind = ATTACHMENT_REGION;
  std::string name;
  int texture = -1;  // the texture of the atlas page (-1: none)
  Colour colour;
  // Region: placement in the bone's space, the region's size and texture
  // coordinates; offsets are the four corners (bottom-left, top-left,
  // top-right, bottom-right) as x, y pairs once placed (UpdateOffsets).
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  float regionWidth = 0, regionHeight = 0, regionOriginalWidth = 0, regionOriginalHeight = 0;
  float regionOffsetX = 0, regionOffsetY = 0;
  float offsets[8] = {};
  float uvs[8] = {};  // region: per corner, as the offsets
  // Meshes and bounding boxes. Unweighted: x, y per vertex in the slot's
  // bone space. Weighted: per vertex a bone count n, then n times (bone
  // index, x, y, weight) as floats; bones holds the indices read.
  std::vector<float> vertices;
  int vertexCount = 0;
  // The values a deform key offsets: x, y per vertex, or per bone entry of
  // a weighted mesh.
  int deformCount = 0;
  std::vector<float> meshUvs;  // texture coordinates per vertex (meshes)
  std::vector<uint16_t> triangles;

  // Region: recomputes the corner offsets from placement and region size.
  void UpdateOffsets();
};

// Attachments by (slot index, name).
struct Skin {
  std::string name;
  std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> attachments;
  const Attachment* Find(int slot, const std::string& name) const;
};

// A key of a curved timeline: time, values and how the segment to the next
// key runs.
enum CurveKind : uint8_t { CURVE_LINEAR = 0, CURVE_STEPPED = 1, CURVE_BEZIER = 2 };
struct Curve {
  CurveKind kind = CURVE_LINEAR;
  float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
  // The eased fraction of a segment for a linear fraction p in 0..1.
  float Apply(float p) const;
};

enum TimelineKind : uint8_t {
  TIMELINE_ROTATE,
  TIMELINE_TRANSLATE,
  TIMELINE_SCALE,
  TIMELINE_SHEAR,
  TIMELINE_ATTACHMENT,
  TIMELINE_COLOUR,
  TIMELINE_FLIP_X,  // keys give the bone's flip as v[0] (0 or 1), held until the next
  TIMELINE_FLIP_Y,
  TIMELINE_IK,      // keys: v[0] mix, v[1] bend (1 positive, -1 negative, held)
  TIMELINE_DEFORM,  // keys: offsets of the attachment's vertex values
  TIMELINE_DRAW_ORDER,  // keys: the slots back to front (empty: the setup order), held
  TIMELINE_EVENT,   // keys: an event (event), fired when the time passes it
};

struct Key {
  float time = 0;
  float v[4] = {};        // rotate: angle; translate, scale, shear: x, y; colour: r, g, b, a
  std::string name;       // attachment keys
  bool hasName = false;   // attachment keys: false clears the slot
  Curve curve;
  // Deform keys: one offset per vertex value (x, y per vertex; per bone
  // entry for a weighted mesh). Draw-order keys: slot indices back to
  // front. Empty: none (deform) or the setup order.
  std::vector<float> offsets;
  std::vector<int> order;
  int event = -1;  // event keys: index into the data's events
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct Timeline {
  TimelineKind kind = TIMELINE_ROTATE;
  // Bone index; slot index for attachment, colour and deform; constraint
  // index for IK; unused for draw order and events.
  int target = 0;
  const Attachment* attachment = nullptr;  // deform: the attachment it shapes
  std::vector<Key> keys;  // by time
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<Timeline> timelines;
};

struct SkeletonData {
  std::vector<BoneData> bones;
  std::vector<int> updateOrder;  // bones with parents before children
  std::vector<SlotData> slots;
  std::vector<IkConstraintData> ikConstraints;  // applied in this order
  std::vector<std::unique_ptr<Skin>> skins;
  const Skin* defaultSkin = nullptr;  // the skin named "default"
  std::vector<EventData> events;
  std::vector<Animation> animations;
  float width = 0, height = 0;
  std::unordered_map<std::string, int> boneIndex, slotIndex;  // by name

  int FindBone(const std::string& name) const;
  int FindSlot(const std::string& name) const;
  int FindIk(const std::string& name) const;
  int FindEvent(const std::string& name) const;
  const Skin* FindSkin(const std::string& name) const;
  const Animation* FindAnimation(const std::string& name) const;
};

}  // namespace skel
