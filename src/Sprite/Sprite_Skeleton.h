#pragma once
// Skeleton sprites (type 2): a skeleton read from a skeleton JSON text and
// an atlas (src/Skeleton), the pose each instance showing one owns, the
// drawing of posed attachments through the vertex batch, collisions against
// the skeleton's bounding polygons and the lists and maps the skeleton
// built-ins fill.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Platform_AreaState.h"
#include "Skeleton/Skeleton_Atlas.h"
#include "Skeleton/Skeleton_Data.h"
#include "Skeleton/Skeleton_Pose.h"
#include "Skeleton/Skeleton_State.h"

class CSprite;
struct CObjInstance;
struct SpriteRect;

// The scrambling of the two texts of a skeleton entry in the data file:
// byte i is stored XOR (i x 31 + 0x5B) mod 256. Undoes itself.
void Skeleton_Scramble(uint8_t* bytes, size_t count);

struct CSkeletonSprite {
  std::unique_ptr<skel::Atlas> atlas;
  std::unique_ptr<skel::SkeletonData> data;
  bool reader = false;  // the JSON text was handed to the reader
  // Tells skeletons apart for the poses made from them: new for every
  // skeleton read, so a pose never mistakes a later skeleton at the same
  // address for its own.
  uint64_t serial = 0;

  ~CSkeletonSprite() { Free(); }
  bool Complete() const { return atlas && reader && data; }

  // From a data-file entry: the JSON and atlas texts (scrambled) and the
  // page image (PNG bytes) every page of the atlas shows. The page size
  // given replaces the image's. False with a debug-console line naming the
  // source (the sprite's name) when anything is malformed or the skeleton
  // uses what its format does not have.
  bool CreateFromData(const uint8_t* json, uint32_t jsonLength, uint32_t atlasLength, uint32_t textureLength,
                      int pageWidth, int pageHeight, const std::string& source);
  // "<folder><base>.atlas" and "<folder><base>.json" beside a path ending
  // in ".json"; page images are read from the atlas's folder.
  bool CreateFromFile(const char* path);
  bool CreateFromFiles(const std::string& base, const std::string& folder);
  void Free();

  // Names, as the built-ins list them.
  void ListAnimations(int32_t list) const;
  void ListSkins(int32_t list) const;
  void ListSlots(int32_t list) const;

  // Drawing through a temporary pose. Null names: the first animation, the
  // default skin.
  void Draw(const char* animation, const char* skin, int frame, float x, float y, float xscale, float yscale,
            float angle, uint32_t colour, float alpha) const;
  void DrawTime(const char* animation, const char* skin, float seconds, float x, float y, float xscale,
                float yscale, float angle, uint32_t colour, float alpha) const;
  // The frame draw_skeleton_time draws: trunc(n x seconds / duration + 0.5)
  // with n the animation's frames per loop; 0 without the animation.
  int FrameAtTime(const char* animation, float seconds) const;
  void DrawCollision(const char* animation, int frame, float x, float y, float xscale, float yscale,
                     float angle) const;
  // A sprite draw: the drawn instance's own pose when the game loop is
  // drawing one, else a temporary pose.
  void DrawFrame(int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                 float alpha) const;
};

// An attachment made from a sprite frame, with its one-page atlas.
struct SkeletonSpriteAttachment {
  std::unique_ptr<skel::Attachment> attachment;
  std::string pageName;
  int pageWidth = 0, pageHeight = 0;
};

struct CSkeletonInstance {
  int32_t frame = 0;
  bool drawBounds = false;
  bool posed = false;  // placed at least once
  float setupScaleX = 1, setupScaleY = 1;
  std::vector<SkeletonSpriteAttachment> attachments;
  std::unique_ptr<skel::Skeleton> skeleton;
  std::unique_ptr<skel::Bounds> bounds;
  const skel::Animation* current = nullptr;
  std::unique_ptr<skel::AnimationState> state;
  std::unique_ptr<skel::AnimationStateData> stateData;
  skel::SkeletonData* data = nullptr;  // the sprite's (not owned)
  uint64_t serial = 0;                 // the sprite skeleton's serial

  explicit CSkeletonInstance(const CSkeletonSprite* sprite);
  // Builds on the other pose's data, animation, skin, attachments, mixes and
  // placement.
  void CopyFrom(const CSkeletonInstance& other);
  bool Ok() const { return skeleton && state; }

  // Advances to the frame at the room speed and places the skeleton; with an
  // instance, its other event 58 runs before the world transforms.
  void Pose(int frame, float x, float y, float xscale, float yscale, float angle, CObjInstance* instance);
  // The bounds' box, sides + 0.5 truncated; false without polygons.
  bool GetBoundingBox(SpriteRect* out, int frame, float x, float y, float xscale, float yscale, float angle);

  void SetAnimation(const char* name);
  void SetAnimationExt(const char* name, int track);
  std::string GetAnimationName(int track) const;
  void ClearTrack(int track);
  void SetMix(const char* from, const char* to, float seconds);
  float GetAnimationDuration(const char* name) const;
  void SetSkin(const char* name);
  std::string GetSkinName() const;
  void SetAttachment(const char* slot, const char* name);
  std::string GetAttachment(const char* slot) const;
  void CreateAttachment(const char* name, const CSprite* sprite, int frame, float x, float y, float xscale,
                        float yscale, float rotation);
  bool GetBoneData(const char* bone, int32_t map) const;
  bool SetBoneData(const char* bone, int32_t map);
  bool GetBoneState(const char* bone, int32_t map) const;
  bool SetBoneState(const char* bone, int32_t map);

  // The slots' attachments as textured triangles.
  void SendAttachments(uint32_t colour, float alpha) const;
  void DrawBounds() const;

  // Collision tests; each first poses without an instance.
  bool PointCollision(int frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
  bool LineCollision(int frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                     float x2, float y2);
  bool RectangleCollision(int frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                          float x2, float y2);
  bool EllipseCollision(int frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                        float x2, float y2);
  bool SkeletonCollision(int frame, float x, float y, float xscale, float yscale, float angle,
                         CSkeletonInstance* other, int otherFrame, float ox, float oy, float oxscale,
                         float oyscale, float oangle);
  bool SpriteCollision(int frame, float x, float y, float xscale, float yscale, float angle, const CSprite* sprite,
                       int spriteFrame, const SpriteRect& spriteBox, float sx, float sy, float sxscale,
                       float syscale, float sangle);

 private:
  void Start();
  const skel::Attachment* FindNamedAttachment(int slot, const std::string& name) const;
};

// Frames per loop of an animation at the running room's speed (30 without
// a room).
int Skeleton_FramesPerLoop(float duration);

// What the areas above do for skeleton sprites (filled with the run's
// services: the instances' area, Object_InstallSpriteHooks, and the rooms',
// Room_InstallSpriteHooks); empty hooks raise no event, draw no instance's
// own pose and leave 30 steps a second.
struct SkeletonHooks {
  // Raises the pose event (other event 58) of the instance being posed.
  void (*poseEvent)(CObjInstance* instance) = nullptr;
  // Draws the pose of the instance the game loop is drawing when it shows
  // this skeleton sprite and has a pose; false when there is none (a
  // temporary pose is drawn instead).
  bool (*drawOwnPose)(const CSkeletonSprite* sprite, int frame, float x, float y, float xscale, float yscale,
                      float angle, uint32_t colour, float alpha) = nullptr;
  // The running room's speed; false without a room.
  bool (*roomSpeed)(int32_t* speed) = nullptr;
};
// Wiring filled at start-up: a restart keeps it.
extern AreaState<SkeletonHooks, "Sprite"> Skeleton_HooksKept;
// Fills one slot, null empties it: Skeleton_SetHook(&SkeletonHooks::roomSpeed, f).
template <class F>
void Skeleton_SetHook(F SkeletonHooks::*slot, std::type_identity_t<F> call) {
  Skeleton_HooksKept.Mut<"Sprite">().*slot = call;
}
