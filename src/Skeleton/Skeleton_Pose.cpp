/*
 * Keeps the changing state of one skeleton over shared, constant skeleton data, and works out
 * where its bones, attachments and bounding boxes lie in the world. Local bone values start from
 * the setup pose and may then be changed; UpdateWorldTransform turns them into world matrices,
 * which Attachment_WorldVertices applies to an attachment's points and Bounds::Update uses to
 * build polygons for hit tests. Each step reads the results of the one before, so after a change
 * they must run again in that order. Bones, slots and constraints point into the data, which must
 * outlive the skeleton and keep its lists in place.
 */
#include "Skeleton/Skeleton_Pose.h"

#include <algorithm>
#include <cmath>

namespace skel {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegRad = kPi / 180.0f;
}  // namespace

// Resets the local values only; the world matrix stays as it was until the next
// UpdateWorldTransform.
void Bone::SetToSetupPose() {
  x = data->x, y = data->y, rotation = data->rotation;
  scaleX = data->scaleX, scaleY = data->scaleY, shearX = data->shearX, shearY = data->shearY;
  flipX = data->flipX, flipY = data->flipY;
}

// The angle of the bone's x axis, the matrix column (a, c), in degrees from -180 to 180: a = 0 and
// c = 1 give 90.
float Bone::WorldRotation() const { return std::atan2(c, a) / kDegRad; }
// Scales are the lengths of the matrix columns, so the sign of a mirrored axis is lost: a = -2 and
// c = 0 give 2.
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

// The data pointers and the length of drawOrder must be set before the two resets at the end,
// which read through the pointers and write drawOrder by index.
Skeleton::Skeleton(const SkeletonData* d) : data(d) {
  bones.resize(d->bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    bones[i].data = &d->bones[i];
    bones[i].parent = d->bones[i].parent;
    bones[i].SetToSetupPose();
  }
  slots.resize(d->slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].data = &d->slots[i];
    slots[i].bone = d->slots[i].bone;
    drawOrder.push_back(static_cast<int>(i));
  }
  iks.resize(d->ikConstraints.size());
  for (size_t i = 0; i < iks.size(); ++i) iks[i].data = &d->ikConstraints[i];
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

Bone* Skeleton::FindBone(const std::string& name) {
  const int i = data->FindBone(name);
  return i < 0 ? nullptr : &bones[static_cast<size_t>(i)];
}

int Skeleton::FindSlot(const std::string& name) const { return data->FindSlot(name); }

// The current skin goes first and the default skin fills its gaps; null when neither has the name.
const Attachment* Skeleton::GetAttachment(int slot, const std::string& name) const {
  if (skin)
    if (const Attachment* a = skin->Find(slot, name)) return a;
  return data->defaultSkin ? data->defaultSkin->Find(slot, name) : nullptr;
}

// Setting null changes only the skin and leaves the attachments shown. Deforms need no clearing
// here, since one made for another attachment is ignored when vertices are placed.
void Skeleton::SetSkin(const Skin* next) {
  if (next == skin) return;
  const Skin* old = skin;
  // Must precede the loop, because GetAttachment searches the current skin.
  skin = next;
  if (!next) return;
  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& s = slots[i];
    const int si = static_cast<int>(i);
    if (old) {
      // An attachment of the old skin gives way to the new skin's of that
      // name, else to the default skin's.
      if (s.attachment && old->Find(si, s.attachment->name) == s.attachment) s.attachment = GetAttachment(si, s.attachment->name);
    } else if (s.data->hasAttachment) {
      // With no skin before, slots take their setup attachment from the new one; where it has
      // none, the slot keeps what it shows.
      if (const Attachment* a = next->Find(si, s.data->attachment)) s.attachment = a;
    }
  }
}

void Skeleton::SetBonesToSetupPose() {
  for (Bone& b : bones) b.SetToSetupPose();
  for (IkConstraint& ik : iks) ik.mix = ik.data->mix, ik.bendDirection = ik.data->bendPositive ? 1 : -1;
}

// Restores the draw order and drops deforms, leaving colours and attachments alone. Clearing
// deformFor is enough: the old values stay in the buffer but no longer match an attachment.
void Skeleton::SetKeyedSlotsToSetupPose() {
  for (size_t i = 0; i < slots.size(); ++i) {
    drawOrder[i] = static_cast<int>(i);
    slots[i].deformFor = nullptr;
  }
}

void Skeleton::SetSlotsToSetupPose() {
  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& s = slots[i];
    s.colour = s.data->colour;
    s.attachment = s.data->hasAttachment ? GetAttachment(static_cast<int>(i), s.data->attachment) : nullptr;
  }
  SetKeyedSlotsToSetupPose();
}

void Skeleton::UpdateWorldTransform(bool yDown) {
  m_fx = flipX ? -1.0f : 1.0f;
  // A flip and a y-down target cancel out: with both set the factor is 1, with just one it is -1.
  m_fy = (flipY != yDown) ? -1.0f : 1.0f;
  // UpdateBone turns by appliedRotation, not rotation, so this copy has to come first; it also
  // discards what the last update left there.
  for (Bone& bone : bones) bone.appliedRotation = bone.rotation;
  UpdateBones();
  for (const IkConstraint& ik : iks) ApplyIk(ik);
}

// updateOrder has to list a parent before its children, because UpdateBone reads the parent's
// finished matrix.
void Skeleton::UpdateBones() {
  for (int index : data->updateOrder) UpdateBone(bones[static_cast<size_t>(index)]);
}

// Builds the local matrix from rotation, shear and scale, picks the parent matrix to apply (kept
// in ea to ed), and multiplies the two. The y axis has its own angle, 90 degrees on, so unequal
// shears skew the bone.
void Skeleton::UpdateBone(Bone& bone) {
  const float rx = (bone.appliedRotation + bone.shearX) * kDegRad, ry = (bone.appliedRotation + 90 + bone.shearY) * kDegRad;
  const float sx = bone.flipX ? -bone.scaleX : bone.scaleX, sy = bone.flipY ? -bone.scaleY : bone.scaleY;
  const float la = std::cos(rx) * sx, lb = std::cos(ry) * sy;
  const float lc = std::sin(rx) * sx, ld = std::sin(ry) * sy;
  if (bone.parent < 0) {
    bone.ea = m_fx, bone.eb = 0, bone.ec = 0, bone.ed = m_fy;
    bone.worldX = bone.x * m_fx + x;
    bone.worldY = bone.y * m_fy + y;
  } else {
    const Bone& p = bones[static_cast<size_t>(bone.parent)];
    // The position uses the parent's full matrix, even when rotation or scale is not inherited;
    // those switches affect only the bone's own axes.
    bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
    bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
    bone.ea = p.a, bone.eb = p.b, bone.ec = p.c, bone.ed = p.d;
    if (!bone.data->inheritRotation || !bone.data->inheritScale) {
      // In the skeleton's own space (the flips taken off), keep only what
      // is inherited of the parent: its scale along its axes, its turn (and
      // mirroring), or neither.
      float qa = p.a * m_fx, qb = p.b * m_fx, qc = p.c * m_fy, qd = p.d * m_fy;
      float s0 = std::sqrt(qa * qa + qc * qc), s1 = std::sqrt(qb * qb + qd * qd);
      // For a parent turned by 90 degrees at scale 2, q is (0, -2, 2, 0) and both lengths are 2.
      // Without scale it becomes (0, -1, 1, 0), without rotation (2, 0, 0, 2), without both the
      // identity. The tests for 0 avoid dividing by the length of a collapsed axis.
      if (!bone.data->inheritScale) {
        if (s0 > 0) qa /= s0, qc /= s0;
        if (s1 > 0) qb /= s1, qd /= s1;
        s0 = s1 = 1;
      }
      if (!bone.data->inheritRotation) qa = s0, qb = 0, qc = 0, qd = s1;
      bone.ea = qa * m_fx, bone.eb = qb * m_fx, bone.ec = qc * m_fy, bone.ed = qd * m_fy;
    }
  }
  bone.a = bone.ea * la + bone.eb * lc, bone.b = bone.ea * lb + bone.eb * ld;
  bone.c = bone.ec * la + bone.ed * lc, bone.d = bone.ec * lb + bone.ed * ld;
}

void Attachment_WorldVertices(const Attachment& a, const Skeleton& skeleton, const Slot& slot,
                              std::vector<float>* out) {
  out->clear();
  const Bone& bone = skeleton.bones[static_cast<size_t>(slot.bone)];
  // The weight also multiplies the bone's position, so that weighted results can simply be added
  // up.
  auto place = [&](const Bone& b, float lx, float ly, float w) {
    return std::pair<float, float>{(b.a * lx + b.b * ly + b.worldX) * w, (b.c * lx + b.d * ly + b.worldY) * w};
  };
  if (a.kind == ATTACHMENT_REGION) {
    for (int i = 0; i < 4; ++i) {
      const auto [wx, wy] = place(bone, a.offsets[i * 2], a.offsets[i * 2 + 1], 1);
      out->push_back(wx), out->push_back(wy);
    }
    return;
  }
  // Deform keys offset the vertex values: x, y per vertex, or per bone
  // entry of a weighted mesh.
  const bool deformed = slot.deformFor == &a && slot.deform.size() == static_cast<size_t>(a.deformCount);
  const float* offset = deformed ? slot.deform.data() : nullptr;
  out->reserve(static_cast<size_t>(a.vertexCount) * 2);
  // The size tells the two layouts apart: a plain vertex takes two values, while a weighted one
  // takes five with a single bone.
  if (a.vertices.size() == static_cast<size_t>(a.vertexCount) * 2) {
    for (size_t i = 0; i < a.vertices.size(); i += 2) {
      const float lx = a.vertices[i] + (offset ? offset[i] : 0), ly = a.vertices[i + 1] + (offset ? offset[i + 1] : 0);
      const auto [wx, wy] = place(bone, lx, ly, 1);
      out->push_back(wx), out->push_back(wy);
    }
    return;
  }
  // Weighted: the reader checked counts and bone indices.
  size_t at = 0, entry = 0;
  // Each vertex is a bone count followed by bone index, x, y and weight for each bone. A vertex of
  // two bones takes 9 values, so at moves by 9, while entry moves by 4, as the offsets hold only x
  // and y.
  for (int i = 0; i < a.vertexCount; ++i) {
    const int n = static_cast<int>(a.vertices[at++]);
    float sx = 0, sy = 0;
    for (int k = 0; k < n; ++k, at += 4, entry += 2) {
      const Bone& b = skeleton.bones[static_cast<size_t>(a.vertices[at])];
      const float lx = a.vertices[at + 1] + (offset ? offset[entry] : 0);
      const float ly = a.vertices[at + 2] + (offset ? offset[entry + 1] : 0);
      const auto [wx, wy] = place(b, lx, ly, a.vertices[at + 3]);
      sx += wx, sy += wy;
    }
    out->push_back(sx), out->push_back(sy);
  }
}

// Rebuilds the world polygons from the slots' bounding boxes; polygons[i] is the outline of
// boxes[i], and the minima and maxima span them all.
void Bounds::Update(const Skeleton& skeleton) {
  polygons.clear();
  boxes.clear();
  minX = minY = 1e30f;
  maxX = maxY = -1e30f;
  std::vector<float> v;
  for (const Slot& s : skeleton.slots) {
    if (!s.attachment || s.attachment->kind != ATTACHMENT_BOUNDING_BOX) continue;
    Attachment_WorldVertices(*s.attachment, skeleton, s, &v);
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      minX = std::min(minX, v[i]), maxX = std::max(maxX, v[i]);
      minY = std::min(minY, v[i + 1]), maxY = std::max(maxY, v[i + 1]);
    }
    polygons.push_back(v);
    boxes.push_back(s.attachment);
  }
  if (polygons.empty()) minX = minY = maxX = maxY = 0;
}

// Counts the edges a ray towards +x crosses; an odd count means inside. Testing y with < on both
// ends counts a shared corner once and skips level edges, which would divide by 0. In a square
// from (0, 0) to (4, 4), the point (1, 2) crosses only the edge at x = 4.
bool Polygon_Contains(const std::vector<float>& p, float px, float py) {
  const size_t n = p.size() / 2;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
    if ((yi < py) != (yj < py) && px < xi + (py - yi) / (yj - yi) * (xj - xi)) inside = !inside;
  }
  return inside;
}

// Solves for the crossing of the segment with each edge: t is the place along the segment, u along
// the edge, and both must lie in 0..1. A segment wholly inside the polygon crosses no edge and
// gives false.
bool Polygon_IntersectsSegment(const std::vector<float>& p, float x1, float y1, float x2, float y2) {
  const size_t n = p.size() / 2;
  auto cross = [](float ax, float ay, float bx, float by) { return ax * by - ay * bx; };
  const float dx = x2 - x1, dy = y2 - y1;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float x3 = p[j * 2], y3 = p[j * 2 + 1], x4 = p[i * 2], y4 = p[i * 2 + 1];
    const float ex = x4 - x3, ey = y4 - y3;
    const float den = cross(dx, dy, ex, ey);
    if (den == 0) continue;  // parallel edges do not count as crossing
    const float t = cross(x3 - x1, y3 - y1, ex, ey) / den, u = cross(x3 - x1, y3 - y1, dx, dy) / den;
    if (t >= 0 && t <= 1 && u >= 0 && u <= 1) return true;
  }
  return false;
}

bool Bounds::ContainsPoint(float px, float py) const {
  // A cheap test against the box around all polygons spares the edge walk for distant points.
  if (px < minX || px > maxX || py < minY || py > maxY) return false;
  for (const auto& p : polygons)
    if (p.size() >= 6 && Polygon_Contains(p, px, py)) return true;
  return false;
}

bool Bounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
  for (const auto& p : polygons)
    if (p.size() >= 6 && Polygon_IntersectsSegment(p, x1, y1, x2, y2)) return true;
  return false;
}

}  // namespace skel
