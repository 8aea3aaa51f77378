// The skeleton built-ins: animations, skins, attachments and bones of the
// calling instance's pose, lists of a skeleton sprite's names, and drawing a
// skeleton sprite directly. Messages are not fatal; after one the built-in
// does nothing more.
#include <string>

#include "Value/Value_Error.h"
#include "Function/Function_Skeleton.h"
#include "Function/Function_Graphics_Args.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Sprite.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Skeleton.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_List.h"

using namespace graphics_args;

namespace {

// Returns void, so that a handler can report and leave in one statement, as in "return
// Report(...)".
void Report(const char* text) { Code_Error_Report(text, false); }

bool IsString(const ScriptValue& v) { return v.Kind() == VALUE_STRING; }
// Scripts can hold a number in three kinds, and all of them are accepted wherever a number is
// wanted.
bool IsNumber(const ScriptValue& v) {
  return v.Kind() == VALUE_REAL || v.Kind() == VALUE_INT32 || v.Kind() == VALUE_INT64;
}
// A name argument: a string's text ("" for a string without text); other
// kinds name nothing.
const char* Name(const ScriptValue* args, int n) {
  // Null and "" are different answers: null means the argument was not a string at all, while ""
  // is a string without text. Callers pass either one on to the pose.
  if (!IsString(args[n])) return nullptr;
  return args[n].str ? args[n].str : "";
}
// An optional name: empty names none.
const char* Optional(const ScriptValue* args, int n) {
  // Used by the drawing built-ins, where a script passes "" to leave a name out; the skeleton then
  // receives null.
  const char* s = Name(args, n);
  return s && *s ? s : nullptr;
}
// An argument that is not a number becomes -1 and is not reported, so code that takes an index
// from here has to cope with -1.
int32_t Index(const ScriptValue* args, int n) { return IsNumber(args[n]) ? Int(args, n) : -1; }

// The count check with the built-in's own message.
bool Count(int argc, int need, const char* message) {
  // The match is exact, so surplus arguments are refused just like missing ones. Handlers that use
  // fixed argument positions rely on this having passed.
  if (argc == need) return true;
  Report(message);
  return false;
}

// May give null, and each handler tests for that before it touches the pose.
CSkeletonInstance* PoseOf(CObjInstance* self) { return Skeleton_PoseOf(self); }

void SetText(ScriptValue* result, const std::string& text) { Value_SetString(result, text.c_str()); }

// The skeleton of a sprite argument (rounded), or null.
const CSkeletonSprite* SkeletonArg(const ScriptValue* args, int n) {
  // Sprite_Data is asked only after Sprite_Exists has agreed. The sprite must then be of the
  // skeleton type, have a skeleton and have it complete; failing any of these gives the same null,
  // so callers cannot tell the cases apart.
  const CSprite* s = Sprite_Exists(Index(args, n)) ? Sprite_Data(Index(args, n)) : nullptr;
  return s && s->m_type == SPRITE_TYPE_SKELETON && s->m_skeleton && s->m_skeleton->Complete() ? s->m_skeleton
                                                                                              : nullptr;
}

// --- The calling instance's pose ----------------------------------------------------------

BUILTIN(F_AnimationSet) {
  // The setters below share this pattern: -1 is stored first and stays through every early return,
  // and 1 is stored once the pose has been called. The 1 does not say that the name was found,
  // because nothing is read back from SetAnimation.
  Value_SetReal(result, -1);
  if (!Count(argc, 1, "skeleton_animation_set: Illegal argument count")) return;
  if (!IsString(args[0])) return Report("skeleton_animation_set: Illegal argument type");
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  pose->SetAnimation(Name(args, 0));
  // Rewinds the instance's image index along with the change of animation; F_AnimationSetExt does
  // not do this.
  self->imageIndex = 0;
  Value_SetReal(result, 1);
}

BUILTIN(F_AnimationSetExt) {
  Value_SetReal(result, -1);
  if (!Count(argc, 2, "skeleton_animation_set: Illegal argument count")) return;
  if (!IsString(args[0]) || !IsNumber(args[1])) return Report("skeleton_animation_set_ext: Illegal argument type");
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  // The second argument must be a number but is not range checked here; SetAnimationExt gets it as
  // converted.
  pose->SetAnimationExt(Name(args, 0), Int(args, 1));
  Value_SetReal(result, 1);
}

BUILTIN(F_AnimationGet) {
  CSkeletonInstance* pose = PoseOf(self);
  // A getter of text answers "" when the instance has no pose. The fixed 0 is the value that
  // F_AnimationGetExt lets the script choose.
  SetText(result, pose ? pose->GetAnimationName(0) : "");
}

BUILTIN(F_AnimationGetExt) {
  // Testing argc before looking up the pose also protects the argument: with no arguments the pose
  // is null and args[0] is never read.
  CSkeletonInstance* pose = argc >= 1 ? PoseOf(self) : nullptr;
  SetText(result, pose ? pose->GetAnimationName(Index(args, 0)) : "");
}

BUILTIN(F_AnimationGetDuration) {
  Value_SetReal(result, 0);
  CSkeletonInstance* pose = argc >= 1 ? PoseOf(self) : nullptr;
  // An argument that is not a string reaches GetAnimationDuration as a null name. Without a pose
  // the duration stays 0.
  if (pose) Value_SetReal(result, pose->GetAnimationDuration(Name(args, 0)));
}

BUILTIN(F_AnimationClear) {
  Value_SetReal(result, -1);
  CSkeletonInstance* pose = argc >= 1 ? PoseOf(self) : nullptr;
  if (!pose) return;
  pose->ClearTrack(Index(args, 0));
  // Success is 0 here, unlike the 1 of the setters; -1 still means no argument or no pose.
  Value_SetReal(result, 0);
}

BUILTIN(F_AnimationMix) {
  Value_SetReal(result, -1);
  if (!Count(argc, 3, "skeleton_animation_mix: Illegal argument count")) return;
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  // The kinds are not checked: a name that is not a string goes in as null, and a mix time that is
  // not a number counts as 0.
  pose->SetMix(Name(args, 0), Name(args, 1), IsNumber(args[2]) ? Float(args, 2) : 0.0f);
  Value_SetReal(result, 1);
}

BUILTIN(F_SkinSet) {
  Value_SetReal(result, -1);
  if (!Count(argc, 1, "skeleton_skin_set: Illegal argument count")) return;
  if (!IsString(args[0])) return Report("skeleton_skin_set: Illegal argument type");
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  pose->SetSkin(Name(args, 0));
  Value_SetReal(result, 1);
}

BUILTIN(F_SkinGet) {
  CSkeletonInstance* pose = PoseOf(self);
  SetText(result, pose ? pose->GetSkinName() : "");
}

BUILTIN(F_AttachmentSet) {
  Value_SetReal(result, -1);
  if (!Count(argc, 2, "skeleton_attachment_set: Illegal argument count")) return;
  if (!IsString(args[0])) return Report("skeleton_attachment_set: Illegal argument type");
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  // A number is a sprite whose name is the attachment's.
  const char* attachment = nullptr;
  // Three things can come out of this choice: a sprite's name, the given text (possibly ""), or
  // null. Null results from a number that names no sprite and from a value that is neither number
  // nor string.
  if (IsNumber(args[1])) {
    const int32_t sprite = Int(args, 1);
    attachment = Sprite_Exists(sprite) ? Sprite_GetName(sprite) : nullptr;
  } else {
    attachment = Name(args, 1);
  }
  pose->SetAttachment(Name(args, 0), attachment);
  Value_SetReal(result, 1);
}

BUILTIN(F_AttachmentGet) {
  CSkeletonInstance* pose = argc >= 1 ? PoseOf(self) : nullptr;
  SetText(result, pose ? pose->GetAttachment(Name(args, 0)) : "");
}

BUILTIN(F_AttachmentCreate) {
  Value_SetReal(result, -1);
  if (!Count(argc, 8, "skeleton_attachment_create: Illegal argument count")) return;
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  // Values that are not numbers turn into -1 here, so the test below rejects them together with
  // missing sprites and negative frames.
  const int32_t sprite = Index(args, 1), frame = Index(args, 2);
  if (Sprite_Exists(sprite) && frame >= 0 && Name(args, 0))
    pose->CreateAttachment(Name(args, 0), Sprite_Data(sprite), frame, Float(args, 3), Float(args, 4), Float(args, 5),
                           Float(args, 6), Float(args, 7));
  // Reached even when the test above skipped the creation, so 1 only tells the script that the
  // count was right and a pose exists.
  Value_SetReal(result, 1);
}

BUILTIN(F_CollisionDrawSet) {
  Value_SetReal(result, -1);
  if (!Count(argc, 1, "skeleton_collision_draw_set: Illegal argument count")) return;
  if (!IsNumber(args[0])) return Report("skeleton_collision_draw_set: Illegal argument type");
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  // Only values above one half switch drawing on: 1 does, while 0, 0.5 and negative numbers switch
  // it off.
  pose->drawBounds = Real(args, 0) > 0.5;
  Value_SetReal(result, 1);
}

// The bone-map setters: result 1 when the bone and the map exist.
template <bool (CSkeletonInstance::*Op)(const char*, int32_t)>
void BoneMap(ScriptValue* result, CObjInstance* self, int argc, ScriptValue* args, const char* countMessage) {
  // Op is a member function fixed at compile time and called on the pose through the pointer. The
  // script sees three answers: -1 for a wrong count or no pose, 0 when Op refuses, 1 when it
  // succeeds.
  Value_SetReal(result, -1);
  if (!Count(argc, 2, countMessage)) return;
  CSkeletonInstance* pose = PoseOf(self);
  if (!pose) return;
  Value_SetReal(result, (pose->*Op)(Name(args, 0), Index(args, 1)) ? 1 : 0);
}

BUILTIN(F_BoneDataGet) {
  Value_SetReal(result, -1);
  if (!Count(argc, 2, "skeleton_bone_data_get: Illegal argument count")) return;
  // The bone goes in by name and the map by index, with -1 standing for a map argument that is not
  // a number. The bool comes back as 1 or 0, as in BoneMap.
  if (CSkeletonInstance* pose = PoseOf(self)) Value_SetReal(result, pose->GetBoneData(Name(args, 0), Index(args, 1)) ? 1 : 0);
}
BUILTIN(F_BoneDataSet) { BoneMap<&CSkeletonInstance::SetBoneData>(result, self, argc, args, "skeleton_bone_data_set: Illegal argument count"); }
BUILTIN(F_BoneStateGet) {
  Value_SetReal(result, -1);
  if (!Count(argc, 2, "skeleton_bone_data_get: Illegal argument count")) return;
  if (CSkeletonInstance* pose = PoseOf(self)) Value_SetReal(result, pose->GetBoneState(Name(args, 0), Index(args, 1)) ? 1 : 0);
}
BUILTIN(F_BoneStateSet) { BoneMap<&CSkeletonInstance::SetBoneState>(result, self, argc, args, "skeleton_bone_data_set: Illegal argument count"); }

// --- Skeleton sprites ---------------------------------------------------------------------

BUILTIN(F_DrawSkeleton) {
  // Nothing below changes this, so the script gets -1 whether or not anything was drawn.
  Value_SetReal(result, -1);
  if (!Count(argc, 11, "draw_skeleton: Illegal argument count")) return;
  // A sprite that is no usable skeleton draws nothing and reports nothing, whereas ListNames
  // reports it.
  if (const CSkeletonSprite* s = SkeletonArg(args, 0))
    s->Draw(Optional(args, 1), Optional(args, 2), Int(args, 3), Float(args, 4), Float(args, 5), Float(args, 6),
            Float(args, 7), Float(args, 8), static_cast<uint32_t>(Trunc(args, 9)), Float(args, 10));
}

// Takes the same argument list as F_DrawSkeleton, except that the fourth is read as a float for
// DrawTime and not as an integer.
BUILTIN(F_DrawSkeletonTime) {
  Value_SetReal(result, -1);
  if (!Count(argc, 11, "draw_skeleton: Illegal argument count")) return;
  if (const CSkeletonSprite* s = SkeletonArg(args, 0))
    s->DrawTime(Optional(args, 1), Optional(args, 2), Float(args, 3), Float(args, 4), Float(args, 5), Float(args, 6),
                Float(args, 7), Float(args, 8), static_cast<uint32_t>(Trunc(args, 9)), Float(args, 10));
}

BUILTIN(F_DrawSkeletonCollision) {
  Value_SetReal(result, -1);
  if (!Count(argc, 9, "draw_skeleton_collision: Illegal argument count")) return;
  // Only one optional name is taken here, so the numbers start one position earlier than in the
  // two built-ins above.
  if (const CSkeletonSprite* s = SkeletonArg(args, 0))
    s->DrawCollision(Optional(args, 1), Int(args, 2), Float(args, 3), Float(args, 4), Float(args, 5), Float(args, 6),
                     Float(args, 7));
}

// The list built-ins: the sprite, then the list.
template <void (CSkeletonSprite::*Op)(int32_t) const>
void ListNames(ScriptValue* result, int argc, ScriptValue* args, const char* name) {
  // Stays the result on success too; the names reach the script through the list and not through
  // the return value.
  Value_SetReal(result, -1);
  // The name is kept as a std::string so that each message can be built from it; the joined text
  // lives until the Report call has returned.
  const std::string n = name;
  if (!Count(argc, 2, (n + ": Illegal argument count").c_str())) return;
  const CSkeletonSprite* s = SkeletonArg(args, 0);
  if (!s) return Report((n + ": Sprite is not a Skeleton").c_str());
  const int32_t list = Index(args, 1);
  // The list is checked before Op runs, so Op is only given the index of an existing list. An
  // argument that is not a number arrives as -1.
  if (!DsList_Get(list)) return Report(DS_ERROR_NO_STRUCTURE);
  (s->*Op)(list);
}

// Each built-in supplies the operation and the name used in its messages; the checks are shared in
// ListNames.
BUILTIN(F_AnimationList) { ListNames<&CSkeletonSprite::ListAnimations>(result, argc, args, "skeleton_animation_list"); }
BUILTIN(F_SkinList) { ListNames<&CSkeletonSprite::ListSkins>(result, argc, args, "skeleton_skin_list"); }
BUILTIN(F_SlotData) { ListNames<&CSkeletonSprite::ListSlots>(result, argc, args, "skeleton_slot_map"); }

}  // namespace

// The number in each entry is the argument count given to the registry. Handlers that call Count
// make their own test as well, so changing a count means changing both places.
void Function_Skeleton_Register() {
  static const BuiltinEntry entries[] = {
      {"skeleton_animation_set", F_AnimationSet, 1},
      {"skeleton_animation_set_ext", F_AnimationSetExt, 2},
      {"skeleton_animation_get", F_AnimationGet, 0},
      {"skeleton_animation_get_ext", F_AnimationGetExt, 1},
      {"skeleton_animation_get_duration", F_AnimationGetDuration, 1},
      {"skeleton_animation_clear", F_AnimationClear, 1},
      {"skeleton_animation_mix", F_AnimationMix, 3},
      {"skeleton_skin_set", F_SkinSet, 1},
      {"skeleton_skin_get", F_SkinGet, 2},
      {"skeleton_attachment_set", F_AttachmentSet, 2},
      {"skeleton_attachment_get", F_AttachmentGet, 2},
      {"skeleton_attachment_create", F_AttachmentCreate, 8},
      {"skeleton_collision_draw_set", F_CollisionDrawSet, 1},
      {"skeleton_bone_data_get", F_BoneDataGet, 2},
      {"skeleton_bone_data_set", F_BoneDataSet, 2},
      {"skeleton_bone_state_get", F_BoneStateGet, 2},
      {"skeleton_bone_state_set", F_BoneStateSet, 2},
      {"draw_skeleton", F_DrawSkeleton, 11},
      {"draw_skeleton_time", F_DrawSkeletonTime, 11},
      {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
      {"skeleton_animation_list", F_AnimationList, 2},
      {"skeleton_skin_list", F_SkinList, 2},
      {"skeleton_slot_data", F_SlotData, 2},
  };
  Code_Function_AddAll(entries);
}
