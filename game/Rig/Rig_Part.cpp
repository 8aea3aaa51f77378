// A rig's part (objParts) and its two rag-doll mass points
// (objRagDollPoint): their defaults, their lives and the points' debug marks.
#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

namespace {

// Pairs a field with the number it starts at, so the part's Create event can fill them in one
// loop. Fields that start from the part's position, a created instance or a shader lookup have no
// constant value and are set after that loop.
struct Default {
  int32_t slot;
  double value;
};
// The part's fields in their declaration order, with their defaults.
constexpr Default kPartDefaults[] = {
    {instance::ListID, -1}, {instance::Root, noone}, {instance::Sprite, 0}, {instance::Parent, -1},
    {instance::ParentOffsetRate, 1}, {instance::IsApplyParentScale, 0}, {instance::IsRagDoll, 0},
    {instance::ParentInstance, noone}, {instance::IsBaseDoll, 0}, {instance::TemplateRoot, noone},
    {instance::Angle, 0}, {instance::PosX, 0}, {instance::PosY, 0}, {instance::DrawOrder, 0},
    {instance::ScaleX1, 1}, {instance::ScaleY1, 1}, {instance::ScaleX2, 1}, {instance::ScaleY2, 1},
    {instance::ScaleX3, 1}, {instance::ScaleY3, 1}, {instance::ScaleX4, 1}, {instance::ScaleY4, 1},
    {instance::ScaleAccuracy, 1}, {instance::AnimInd, 0}, {instance::AnimSpd, 0}, {instance::Blur, 0},
    {instance::RagDollAngMin, -20}, {instance::RagDollAngMax, 20}, {instance::RagDollAngMinHard, -90},
    {instance::RagDollAngMaxHard, 90}, {instance::RagDollDump, 15}, {instance::RagDollFric, 5},
    {instance::RagDollNormal, -90}, {instance::RagDollGrav, 98}, {instance::RagDollLength, 16},
    {instance::vAngle, 0}, {instance::vPosX, 0}, {instance::vPosY, 0}, {instance::vScaleX1, 0},
    {instance::vScaleY1, 0}, {instance::vScaleX2, 0}, {instance::vScaleY2, 0}, {instance::vScaleX3, 0},
    {instance::vScaleY3, 0}, {instance::vScaleX4, 0}, {instance::vScaleY4, 0}, {instance::DrawAngle, 0},
    {instance::DrawPosX, 0}, {instance::DrawPosY, 0}, {instance::DrawScaleX1, 1}, {instance::DrawScaleY1, 1},
    {instance::DrawScaleX2, 1}, {instance::DrawScaleY2, 1}, {instance::DrawScaleX3, 1},
    {instance::DrawScaleY3, 1}, {instance::DrawScaleX4, 1}, {instance::DrawScaleY4, 1},
    {instance::DrawGravityDir, -90}, {instance::AngleSpeed, 0}, {instance::UseShader, 0},
};

}  // namespace

// A new part has Root at noone and Sprite at 0, so draw_parts draws nothing until both are set.
// The scales start at 1 because they multiply the sprite's extents, and 0 would collapse the quad.
CVX_EVENT(objParts, Create, 0) {
  CObjInstance* me = *self;
  for (const Default& d : kPartDefaults) Slot(me, d.slot) = d.value;
  // The quad is drawn at CurrentPosX and CurrentPosY, and a limp part without a parent has its
  // pivot pinned there, so both need a real position from the start.
  Slot(me, instance::CurrentPosX) = me->x;
  Slot(me, instance::CurrentPosY) = me->y;
  Slot(me, instance::PreviousPosX) = me->x;
  Slot(me, instance::PreviousPosY) = me->y;
  // The two mass points: the pivot (red), then the tip (blue).
  Slot(me, instance::RagDollPoint) = Create(me->x, me->y, object::objRagDollPoint);
  Slot(me, instance::RagDollPointTip) = Create(me->x, me->y, object::objRagDollPoint);
  // The point's own Create event sets Color to 255, so the tip's blue can only be written once the
  // point exists. Red sits in the low byte: 16711680 is 255 * 65536, full blue.
  SlotOf(Slot(me, instance::RagDollPointTip), instance::Color) = 16711680;
  // The multi-texture shader's samplers, and plain white in each.
  const char* samplers[] = {"ext_color0", "ext_color1", "ext_color2", "ext_alpha0"};
  // The three arrays are read by the same index, so samplers, locs and texs must keep the same
  // order, or a texture ends up on another sampler.
  const int32_t locs[] = {instance::Loc_ext_color0, instance::Loc_ext_color1, instance::Loc_ext_color2,
                          instance::Loc_ext_alpha0};
  const int32_t texs[] = {instance::ExtColor0Tex, instance::ExtColor1Tex, instance::ExtColor2Tex,
                          instance::ExtAlpha0Tex};
  for (int i = 0; i < 4; ++i) Slot(me, locs[i]) = Builtin(self, other, vxf_shader_get_sampler_index, shader::shMultiTexture, samplers[i]);
  for (int i = 0; i < 4; ++i) Slot(me, texs[i]) = Builtin(self, other, vxf_sprite_get_texture, sprite::sprWhite, 0);
}

// The points are separate instances and would outlive the part if they were not destroyed here.
// Inside each loop self is the point, and the second loop needs it to be the part again.
CVX_EVENT(objParts, Destroy, 0) {
  for (With w(self, other, Slot(*self, instance::RagDollPoint)); w; w.Next()) Destroy(self);
  for (With w(self, other, Slot(*self, instance::RagDollPointTip)); w; w.Next()) Destroy(self);
}

CVX_EVENT(objRagDollPoint, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::PosX) = 0;
  Slot(me, instance::PosY) = 0;
  Slot(me, instance::SpdX) = 0;
  Slot(me, instance::SpdY) = 0;
  for (int i = 0; i < 2; ++i) {
    // Zero is the neutral start for both extremes: the first can then only rise and the second
    // only fall until Integrate clears them.
    Elem(Slot(me, instance::posVecFromSelf), i) = 0;
    Elem(Slot(me, instance::posVecFromDiff), i) = 0;
  }
  Slot(me, instance::Color) = 255;
}

// The debug marks show while the End key is held.
CVX_EVENT(objRagDollPoint, Step, 0) { Var(*self, vxv_visible) = Builtin(self, other, vxf_keyboard_check, vxc_vk_end); }

// The mark is drawn at PosX and PosY, the simulated position, and not at the instance's own x and
// y, which the simulation leaves alone.
CVX_EVENT(objRagDollPoint, Draw, 0) {
  CObjInstance* me = *self;
  Builtin(self, other, vxf_draw_circle_colour, Slot(me, instance::PosX), Slot(me, instance::PosY), 2,
          Slot(me, instance::Color), Slot(me, instance::Color), 0);
}
