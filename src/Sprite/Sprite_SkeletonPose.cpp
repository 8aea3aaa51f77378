// The pose an instance owns: animation tracks, skin, attachments (also ones
// made from sprite frames), advancing with the frame, drawing.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Value/Value_Rules.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {

// The C++ remainder keeps the sign of a, so negative frames are shifted up: -1 with n = 10 gives
// 9. n must be positive, which Pose checks before calling.
int Modulo(int a, int n) {
  const int m = a % n;
  return m < 0 ? m + n : m;
}

}  // namespace

AreaState<SkeletonHooks, "Sprite"> Skeleton_HooksKept;

int Skeleton_FramesPerLoop(float duration) {
  int32_t speed = 30;  // without a room
  // A hook that returns false may still have written to speed, so the default is set again.
  if (Skeleton_HooksKept->roomSpeed && !Skeleton_HooksKept->roomSpeed(&speed)) speed = 30;
  // Rounds to the nearest frame: speed 30 and 1.5 seconds give trunc(45.5) = 45.
  const double n = std::trunc(static_cast<double>(speed) * static_cast<double>(duration) + 0.5);
  // Clamped first because converting an out-of-range double to int is undefined. A result of 0 is
  // possible for very short animations, and Pose then leaves the tracks where they are.
  return n > 2147483647.0 ? 2147483647 : n < 0 ? 0 : static_cast<int>(n);
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite) {
  data = sprite && sprite->Complete() ? sprite->data.get() : nullptr;
  // Without a complete sprite skeleton the instance stays empty: Ok() is false and the methods
  // that need a pose return early.
  if (!data) return;
  serial = sprite->serial;
  Start();
}

// Builds a fresh pose from data, which must be set already and have at least one bone. The
// constructor and CopyFrom share it.
void CSkeletonInstance::Start() {
  skeleton = std::make_unique<skel::Skeleton>(data);
  // The root's own setup scale is kept because Pose overwrites the root bone's scale with the
  // placement scale multiplied by this one.
  setupScaleX = data->bones[0].scaleX;
  setupScaleY = data->bones[0].scaleY;
  stateData = std::make_unique<skel::AnimationStateData>(data);
  // The state holds a plain pointer to stateData, so the two must be replaced together.
  state = std::make_unique<skel::AnimationState>(stateData.get());
  // Events reach the state; the game is not told of them.
  state->owner = this;
  state->listener = [](const skel::Event&, void*) {};
  // A skeleton without animations leaves current null; Pose then places it without advancing any
  // track.
  if (!data->animations.empty()) {
    state->SetAnimation(0, &data->animations[0], true);
    current = &data->animations[0];
    frame = 0;
  }
  if (data->defaultSkin) skeleton->SetSkin(data->defaultSkin);
  skeleton->SetSlotsToSetupPose();
  bounds = std::make_unique<skel::Bounds>();
}

// Works in a fixed order: advance and apply the tracks, write the placement over the root bone,
// let the instance's event adjust the bones, then compute world transforms and, from those, the
// bounds. The drawing and collision methods read the result of the last call.
void CSkeletonInstance::Pose(int f, float x, float y, float xscale, float yscale, float angle,
                             CObjInstance* instance) {
  if (!Ok()) return;
  // The root gets only the size of the scale; its sign goes to the flip flags below. An xscale of
  // -2 with a setup scale of 0.5 gives a root scale of 1 and flipX true.
  const float sx = std::fabs(xscale * setupScaleX), sy = std::fabs(yscale * setupScaleY);
  skel::Bone& root = skeleton->bones[0];
  // A pose never placed counts as changed, so its first use has world
  // transforms.
  const bool changed = !posed || f != frame || skeleton->x != x || skeleton->y != y || root.scaleX != sx ||
                       root.scaleY != sy || root.rotation != angle;
  if (changed) {
    if (current) {
      const int n = Skeleton_FramesPerLoop(current->duration);
      if (n > 0) {
        // Steps count forward around the loop, since the tracks are only moved ahead. With n = 30,
        // going from frame 28 to 2 gives -26 + 30 = 4 steps, and going from 5 back to 4 gives 29.
        int steps = Modulo(f, n) - Modulo(frame, n);
        if (steps < 0) steps += n;
        // Steps become seconds of the track 0 animation: 4 of 30 steps in a 1.5 second loop
        // advance 0.2 seconds. The same time is added for the whole state, so other tracks follow
        // track 0's clock.
        state->Update(static_cast<float>(static_cast<double>(steps) / n * current->duration));
        state->Apply(skeleton.get());
      }
    }
    frame = f;
    posed = true;
    skeleton->x = x;
    skeleton->y = y;
    skeleton->flipX = xscale * setupScaleX < 0;
    skeleton->flipY = yscale * setupScaleY < 0;
    // Written after Apply so that an animation keying the root bone cannot undo the placement.
    root.scaleX = sx;
    root.scaleY = sy;
    root.rotation = angle;
  }
  // With nothing changed, the world transforms and bounds of the last call still stand. An
  // instance goes on regardless, because its event may move bones on every call.
  if (!changed && !instance) return;
  // Raised between the local and the world step, so bone states set in the event show up in this
  // pose.
  if (instance && Skeleton_HooksKept->poseEvent) Skeleton_HooksKept->poseEvent(instance);
  if (!Ok()) return;  // the event cannot free the pose, but stay safe
  skeleton->UpdateWorldTransform(true);
  // Has to follow the world transforms, from which the polygons are placed.
  bounds->Update(*skeleton);
}

bool CSkeletonInstance::GetBoundingBox(SpriteRect* out, int f, float x, float y, float xscale, float yscale,
                                       float angle) {
  if (!Ok()) return false;
  Pose(f, x, y, xscale, yscale, angle, nullptr);
  // On false, out is left untouched.
  if (bounds->polygons.empty()) return false;
  // Adding a half before truncating rounds positive sides to the nearest pixel: 10.6 becomes 11.1
  // and then 11.
  out->left = Real_ToInt32(bounds->minX + 0.5f);
  out->top = Real_ToInt32(bounds->minY + 0.5f);
  out->right = Real_ToInt32(bounds->maxX + 0.5f);
  out->bottom = Real_ToInt32(bounds->maxY + 0.5f);
  return true;
}

// --- Tracks ------------------------------------------------------------------------------

void CSkeletonInstance::SetAnimation(const char* name) { SetAnimationExt(name, 0); }

void CSkeletonInstance::SetAnimationExt(const char* name, int track) {
  if (!Ok() || track < 0) return;
  const skel::Animation* a = nullptr;
  // A null name picks the first animation; an unknown name leaves the track as it is.
  if (!name) a = data->animations.empty() ? nullptr : &data->animations[0];
  else a = data->FindAnimation(name);
  if (!a) return;
  state->SetAnimation(track, a, true);
  // Only track 0 sets current and frame, from which Pose counts its steps. Resetting frame to 0
  // means a following Pose at frame 12 of a 30-frame loop advances 12 steps from the start.
  if (track == 0) {
    current = a;
    frame = 0;
  }
}

std::string CSkeletonInstance::GetAnimationName(int track) const {
  const skel::Animation* a = Ok() ? state->Current(track) : nullptr;
  return a ? a->name : "";
}

void CSkeletonInstance::ClearTrack(int track) {
  if (!Ok() || track < 0 || static_cast<size_t>(track) >= state->tracks.size()) return;
  state->ClearTrack(track);
  // With current null, Pose stops advancing time for the remaining tracks too, until track 0 gets
  // an animation again.
  if (track == 0) current = nullptr;
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float seconds) {
  if (Ok() && from && to) stateData->SetMix(from, to, seconds);
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const {
  // Needs only data, not a running state. A null name is reported like an unknown one and gives 0.
  const skel::Animation* a = data && name ? data->FindAnimation(name) : nullptr;
  if (!a) {
    dbg_csol.Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
    return 0;
  }
  return a->duration;
}

// --- Skins and attachments ----------------------------------------------------------------

void CSkeletonInstance::SetSkin(const char* name) {
  if (!Ok()) return;
  const skel::Skin* skin = name ? data->FindSkin(name) : data->defaultSkin;
  if (name && !skin) return;  // a skin the data lacks changes nothing
  // A null name with no default skin keeps the skin in use, but the slots are reset all the same.
  // CopyFrom therefore sets the skin before it restores the slots' attachments.
  if (skin) skeleton->SetSkin(skin);
  skeleton->SetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const { return Ok() && skeleton->skin ? skeleton->skin->name : ""; }

// Looks through every skin of the data, not just the one in use, and then through the attachments
// made from sprites, which match by name for any slot. On equal names the data's attachment wins,
// and after that the one made first.
const skel::Attachment* CSkeletonInstance::FindNamedAttachment(int slot, const std::string& name) const {
  for (const auto& skin : data->skins)
    if (const skel::Attachment* a = skin->Find(slot, name)) return a;
  for (const SkeletonSpriteAttachment& s : attachments)
    if (s.attachment->name == name) return s.attachment.get();
  return nullptr;
}

void CSkeletonInstance::SetAttachment(const char* slotName, const char* name) {
  if (!Ok() || !slotName) return;
  const int slot = skeleton->FindSlot(slotName);
  if (slot < 0) return;
  // A null name empties the slot, while a name that is not found leaves its attachment alone.
  if (!name) {
    skeleton->slots[static_cast<size_t>(slot)].attachment = nullptr;
    return;
  }
  if (const skel::Attachment* a = FindNamedAttachment(slot, name)) skeleton->slots[static_cast<size_t>(slot)].attachment = a;
}

std::string CSkeletonInstance::GetAttachment(const char* slotName) const {
  if (!Ok() || !slotName) return "";
  const int slot = skeleton->FindSlot(slotName);
  if (slot < 0) return "";
  const skel::Attachment* a = skeleton->slots[static_cast<size_t>(slot)].attachment;
  return a ? a->name : "";
}

// Only adds the attachment to this instance's own list; it shows once SetAttachment puts it in a
// slot by name.
void CSkeletonInstance::CreateAttachment(const char* name, const CSprite* sprite, int f, float x, float y,
                                         float xscale, float yscale, float rotation) {
  if (!Ok() || !sprite || !name) return;
  if (!sprite->m_frameEntries || sprite->m_frameCount <= 0) {
    rel_csol.Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", sprite->m_name ? sprite->m_name : "");
    return;
  }
  const TPageEntry* e = sprite->m_frameEntries[sprite->WrapFrame(f)];
  const TextureEntry* tex = e ? Texture_GetEntry(e->tp) : nullptr;
  // The used size is divided by just below, so an empty texture has to stop here.
  if (!tex || tex->usedWidth <= 0 || tex->usedHeight <= 0) return;
  const float tw = static_cast<float>(tex->usedWidth), th = static_cast<float>(tex->usedHeight);
  // Texture coordinates are fractions of the used size: an entry at x = 64 with w = 32 on a
  // texture 256 wide gives u = 0.25 and u2 = 0.375.
  const float u = e->x / tw, v = e->y / th, u2 = (e->x + e->w) / tw, v2 = (e->y + e->h) / th;
  SkeletonSpriteAttachment made;
  made.pageName = sprite->m_name ? sprite->m_name : "";
  made.pageWidth = tex->usedWidth;
  made.pageHeight = tex->usedHeight;
  auto a = std::make_unique<skel::Attachment>();
  a->kind = skel::ATTACHMENT_REGION;
  a->name = name;
  a->texture = e->tp;
  a->width = a->regionWidth = a->regionOriginalWidth = static_cast<float>(sprite->m_width);
  a->height = a->regionHeight = a->regionOriginalHeight = static_cast<float>(sprite->m_height);
  // Corners run bottom left, top left, top right, bottom right. SendAttachments uses one index for
  // both a corner's position and its texture coordinates, so this order must match the world
  // vertices.
  const float uvs[8] = {u, v2, u, v, u2, v, u2, v2};
  std::copy(uvs, uvs + 8, a->uvs);
  a->x = x, a->y = y, a->scaleX = xscale, a->scaleY = yscale, a->rotation = rotation;
  a->UpdateOffsets();
  made.attachment = std::move(a);
  // Slots point at the attachment itself, which lives on the heap, so growth of the list does not
  // invalidate them.
  attachments.push_back(std::move(made));
}

// --- Copies ------------------------------------------------------------------------------

void CSkeletonInstance::CopyFrom(const CSkeletonInstance& other) {
  *this = CSkeletonInstance(nullptr);
  data = other.data;
  serial = other.serial;
  if (!data) return;
  Start();
  if (!Ok() || !other.Ok()) return;
  const skel::Animation* track0 = other.state->Current(0);
  if (track0) SetAnimation(track0->name.c_str());
  const skel::Skin* skin = other.skeleton->skin;
  SetSkin(skin ? skin->name.c_str() : nullptr);
  // Each attachment is duplicated because the other instance owns its own and may go first. This
  // must precede the slot loop, which looks the copies up by name.
  for (const SkeletonSpriteAttachment& s : other.attachments) {
    SkeletonSpriteAttachment made;
    made.pageName = s.pageName;
    made.pageWidth = s.pageWidth;
    made.pageHeight = s.pageHeight;
    made.attachment = std::make_unique<skel::Attachment>(*s.attachment);
    attachments.push_back(std::move(made));
  }
  // Slots are matched by index, as both skeletons come from the same data. Attachments are found
  // again by name rather than by copying pointers, which could lead into the other instance's
  // list.
  for (size_t i = 0; i < skeleton->slots.size(); ++i) {
    const skel::Attachment* a = other.skeleton->slots[i].attachment;
    skeleton->slots[i].attachment = a ? FindNamedAttachment(static_cast<int>(i), a->name) : nullptr;
  }
  stateData->mixes = other.stateData->mixes;
  stateData->defaultMix = other.stateData->defaultMix;
  drawBounds = other.drawBounds;
  const skel::Bone& root = other.skeleton->bones[0];
  posed = false;  // always recomputed
  Pose(other.frame, other.skeleton->x, other.skeleton->y, root.scaleX, root.scaleY, root.rotation, nullptr);
}

// --- Drawing -----------------------------------------------------------------------------

void CSkeletonInstance::SendAttachments(uint32_t colour, float alpha) const {
  if (!Ok()) return;
  // Red is the lowest byte of colour: 0xFF8000 gives red 0, green 128 / 255 and blue 1.
  const float cr = static_cast<float>(colour & 0xFF) / 255.0f, cg = static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
              cb = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
  // Rounded down to whole triangles of 24-byte vertices: 1000 bytes hold 41 vertices, so 39 are
  // used. The minimum of 3 keeps the loop below moving forward.
  const int maxVerts = std::max(3, VertexBatch_CapacityBytes() / 24 / 3 * 3);
  std::vector<float> world;
  // Two triangles share the diagonal between corners 1 and 3.
  static const uint16_t kQuad[6] = {1, 2, 3, 3, 0, 1};
  // Additive slots draw with the source added to what is there; the blend
  // in use is put back after them.
  const uint32_t src = Graphics_States.GetState(RS_SRCBLEND), dest = Graphics_States.GetState(RS_DESTBLEND);
  const uint32_t op = Graphics_States.GetState(RS_BLENDOP), separate = Graphics_States.GetState(RS_SEPARATEALPHA);
  bool adding = false;
  auto restore = [&] {
    Graphics_SetRenderState(RS_SRCBLEND, src);
    Graphics_SetRenderState(RS_DESTBLEND, dest);
    Graphics_SetRenderState(RS_BLENDOP, op);
    Graphics_SetRenderState(RS_SEPARATEALPHA, separate);
  };
  for (int index : skeleton->drawOrder) {
    const skel::Slot& slot = skeleton->slots[static_cast<size_t>(index)];
    const skel::Attachment* a = slot.attachment;
    if (!a || a->kind == skel::ATTACHMENT_BOUNDING_BOX || a->texture < 0) continue;
    GraphicsTexture* texture = Texture_GetDeviceTexture(a->texture);
    if (!texture) continue;
    // The blend changes only where additive and normal slots meet in the draw order, so runs of
    // one kind need no state changes.
    if (slot.data->additive != adding) {
      adding = slot.data->additive;
      if (adding) Graphics_SetBlendMode(1);
      else restore();
    }
    const skel::Colour& sc = slot.colour;
    const skel::Colour& kc = skeleton->colour;
    // Clamped because the product may leave 0 to 1, and would then spill into the neighbouring
    // byte when packed. 0.5 gives trunc(127.5) = 127.
    auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    // Each channel multiplies the slot's, skeleton's, attachment's and caller's values. Alpha goes
    // in the top byte, then red, green and blue, so red and blue swap places compared with the
    // colour argument.
    const uint32_t packed = channel(sc.a * kc.a * a->colour.a * alpha) << 24 | channel(sc.r * kc.r * a->colour.r * cr) << 16 |
                            channel(sc.g * kc.g * a->colour.g * cg) << 8 | channel(sc.b * kc.b * a->colour.b * cb);
    const float us = Texture_GetTexelWidthScale(a->texture), vs = Texture_GetTexelHeightScale(a->texture);
    skel::Attachment_WorldVertices(*a, *skeleton, slot, &world);
    const bool region = a->kind == skel::ATTACHMENT_REGION;
    const uint16_t* order = region ? kQuad : a->triangles.data();
    const float* uvs = region ? a->uvs : a->meshUvs.data();
    const int count = region ? 6 : static_cast<int>(a->triangles.size());
    // Large meshes are sent in pieces; as maxVerts is a multiple of 3, no triangle is split. With
    // 39 at a time, 99 indices go out as 39, 39 and 21.
    for (int start = 0; start < count; start += maxVerts) {
      const int n = std::min(maxVerts, count - start);
      auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, texture, 24, n));
      // Gives up on this attachment only: later slots are still tried, and the blend is still put
      // back at the end.
      if (!v) break;
      for (int i = 0; i < n; ++i) {
        const size_t k = order[start + i];
        v[i] = {world[k * 2], world[k * 2 + 1], Graphics_Depth2D, packed, uvs[k * 2] * us, uvs[k * 2 + 1] * vs};
      }
    }
  }
  // Needed when the last slot drawn was additive, as no later slot has switched the blend back.
  if (adding) restore();
}

// Draws the box and polygons left by the last Pose and does not pose by itself.
void CSkeletonInstance::DrawBounds() const {
  if (!Ok()) return;
  const skel::Bounds& b = *bounds;
  Draw_Line(b.minX, b.minY, b.maxX, b.minY);
  Draw_Line(b.maxX, b.minY, b.maxX, b.maxY);
  Draw_Line(b.maxX, b.maxY, b.minX, b.maxY);
  Draw_Line(b.minX, b.maxY, b.minX, b.minY);
  for (const std::vector<float>& p : b.polygons) {
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      // Wraps to corner 0 so the outline is closed.
      const size_t j = (i + 1) % n;
      Draw_Line(p[i * 2], p[i * 2 + 1], p[j * 2], p[j * 2 + 1]);
    }
  }
}
