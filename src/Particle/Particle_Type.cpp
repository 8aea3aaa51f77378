// The particle type table and the type setters. Setters store their
// arguments unchanged; users of the values decide what out-of-range means.
#include <memory>
#include <vector>

#include "Particle/Particle_Core.h"
#include "Particle/Particle_Effect.h"

namespace {
struct State {
  std::vector<std::unique_ptr<ParticleType>> types;  // by index; null where destroyed
  // Compares pointers, not the types' contents, which is enough to tell an empty table from a used
  // one.
  bool operator==(const State&) const = default;
};
State s;
}  // namespace

// Takes the lowest destroyed slot before lengthening the table, so a freed number comes back into
// use and whatever still holds it then means the new type.
int32_t ParticleType_Create() {
  for (size_t i = 0; i < s.types.size(); ++i)
    if (!s.types[i]) {
      s.types[i] = std::make_unique<ParticleType>();
      return static_cast<int32_t>(i);
    }
  s.types.push_back(std::make_unique<ParticleType>());
  return static_cast<int32_t>(s.types.size() - 1);
}

// The types are held by pointer, so the result stays good while the table grows, until that type
// is destroyed.
ParticleType* ParticleType_Get(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= s.types.size()) return nullptr;
  return s.types[static_cast<size_t>(index)].get();
}

void ParticleType_Destroy(int32_t index) {
  // The slot remains as null, so later types keep their numbers.
  if (ParticleType_Get(index)) s.types[static_cast<size_t>(index)].reset();
}
bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }
int32_t ParticleType_TableLength() { return static_cast<int32_t>(s.types.size()); }

// Everything returns to the defaults except the blend setting, which is saved before the
// assignment and put back after it.
void ParticleType_Reset(int32_t index) {
  ParticleType* t = ParticleType_Get(index);
  if (!t) return;
  const uint8_t additive = t->additive;
  *t = ParticleType{};
  t->additive = additive;
}

bool ParticleType_IsFresh() { return s == State{}; }

void ParticleType_FreeAll() {
  s = {};
  // The effects hold numbers into this table, which mean nothing once it is empty. Without this
  // call they would go on using them and not make their types again.
  Effect_ForgetTypes();
}

// Declares t and leaves the calling function when the type does not exist, so it has to stand at
// the top of a function returning void. The semicolon after its use completes the return.
#define WITH_TYPE                         \
  ParticleType* t = ParticleType_Get(index); \
  if (!t) return

void ParticleType_Shape(int32_t index, int32_t shape) {
  WITH_TYPE;
  t->shape = shape;
  // Drawing prefers an existing sprite to the shape, so the sprite is cleared for the shape to
  // show.
  t->sprite = -1;
}
void ParticleType_Sprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool randomFrame) {
  WITH_TYPE;
  // The shape is left as it was, and drawing falls back to it when the sprite no longer exists.
  t->sprite = sprite;
  t->animate = animate;
  t->stretch = stretch;
  t->randomFrame = randomFrame;
}
void ParticleType_Size(int32_t index, float min, float max, float increment, float wiggle) {
  WITH_TYPE;
  // Drawing adds the wiggle times a wave from -1 to 1: a wiggle of 0.2 on a size of 1 swings
  // between 0.8 and 1.2. Minimum and maximum are not put in order here.
  t->sizeMin = min, t->sizeMax = max, t->sizeIncrement = increment, t->sizeWiggle = wiggle;
}
void ParticleType_Scale(int32_t index, float x, float y) {
  WITH_TYPE;
  // Drawing multiplies each axis by the particle's size, so scales of 1 and 0.5 make it half as
  // high as wide at any size.
  t->xScale = x, t->yScale = y;
}
void ParticleType_Life(int32_t index, int32_t min, int32_t max) {
  WITH_TYPE;
  t->lifeMin = min, t->lifeMax = max;
}
void ParticleType_Step(int32_t index, int32_t number, int32_t type) {
  WITH_TYPE;
  // The other type is kept by number and looked up by whoever uses it, so it may be made later
  // than this call.
  t->stepNumber = number, t->stepType = type;
}
void ParticleType_Death(int32_t index, int32_t number, int32_t type) {
  WITH_TYPE;
  t->deathNumber = number, t->deathType = type;
}
void ParticleType_Speed(int32_t index, float min, float max, float increment, float wiggle) {
  WITH_TYPE;
  t->speedMin = min, t->speedMax = max, t->speedIncrement = increment, t->speedWiggle = wiggle;
}
void ParticleType_Direction(int32_t index, float min, float max, float increment, float wiggle) {
  WITH_TYPE;
  t->directionMin = min, t->directionMax = max, t->directionIncrement = increment, t->directionWiggle = wiggle;
}
void ParticleType_Orientation(int32_t index, float min, float max, float increment, float wiggle, bool relative) {
  WITH_TYPE;
  t->orientationMin = min, t->orientationMax = max, t->orientationIncrement = increment;
  // When relative, drawing adds the particle's direction to its orientation, which keeps a long
  // shape pointing along its path.
  t->orientationWiggle = wiggle, t->orientationRelative = relative;
}
void ParticleType_Gravity(int32_t index, float amount, float direction) {
  WITH_TYPE;
  t->gravityAmount = amount, t->gravityDirection = direction;
}

// A colour setter changes the mode and its own words only.
void ParticleType_Colour1(int32_t index, uint32_t colour) {
  WITH_TYPE;
  // The mode decides how the six colour words are read. Words that a setter does not write keep
  // values from an earlier mode.
  t->colourMode = PT_COLOUR_ONE;
  t->colour[0] = colour;
}
void ParticleType_Colour2(int32_t index, uint32_t colour1, uint32_t colour2) {
  WITH_TYPE;
  t->colourMode = PT_COLOUR_TWO;
  t->colour[0] = colour1, t->colour[1] = colour2;
}
void ParticleType_Colour3(int32_t index, uint32_t colour1, uint32_t colour2, uint32_t colour3) {
  WITH_TYPE;
  t->colourMode = PT_COLOUR_THREE;
  t->colour[0] = colour1, t->colour[1] = colour2, t->colour[2] = colour3;
}
void ParticleType_ColourRGB(int32_t index, uint32_t rMin, uint32_t rMax, uint32_t gMin, uint32_t gMax, uint32_t bMin,
                            uint32_t bMax) {
  WITH_TYPE;
  t->colourMode = PT_COLOUR_RGB;
  // The words form pairs of minimum and maximum: 0 and 1 for red, 2 and 3 for green, 4 and 5 for
  // blue.
  t->colour[0] = rMin, t->colour[1] = rMax, t->colour[2] = gMin;
  t->colour[3] = gMax, t->colour[4] = bMin, t->colour[5] = bMax;
}
void ParticleType_ColourHSV(int32_t index, uint32_t hMin, uint32_t hMax, uint32_t sMin, uint32_t sMax, uint32_t vMin,
                            uint32_t vMax) {
  WITH_TYPE;
  t->colourMode = PT_COLOUR_HSV;
  // The same pairs as for RGB, holding hue, saturation and value instead.
  t->colour[0] = hMin, t->colour[1] = hMax, t->colour[2] = sMin;
  t->colour[3] = sMax, t->colour[4] = vMin, t->colour[5] = vMax;
}
void ParticleType_ColourMix(int32_t index, uint32_t colour1, uint32_t colour2) {
  WITH_TYPE;
  // Fills the same two words as ParticleType_Colour2, so the mode alone tells a mix from a
  // two-colour type.
  t->colourMode = PT_COLOUR_MIX;
  t->colour[0] = colour1, t->colour[1] = colour2;
}
void ParticleType_Alpha1(int32_t index, float alpha) {
  WITH_TYPE;
  // Three equal values keep the alpha constant over the particle's life.
  t->alphaStart = t->alphaMiddle = t->alphaEnd = alpha;
}
void ParticleType_Alpha2(int32_t index, float start, float end) {
  WITH_TYPE;
  t->alphaStart = start;
  // The middle is the mean of both ends, which makes the three-point fade a straight one: 0.6 to 0
  // passes through 0.3.
  t->alphaMiddle = static_cast<float>((static_cast<double>(start) + end) * 0.5);
  t->alphaEnd = end;
}
void ParticleType_Alpha3(int32_t index, float start, float middle, float end) {
  WITH_TYPE;
  t->alphaStart = start, t->alphaMiddle = middle, t->alphaEnd = end;
}
void ParticleType_Blend(int32_t index, bool additive) {
  WITH_TYPE;
  // A change between additive and normal types while drawing switches the blend mode, so mixing
  // them in one system breaks up the batches.
  t->additive = additive;
}
#undef WITH_TYPE
