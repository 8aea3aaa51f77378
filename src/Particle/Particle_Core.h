#pragma once
// The particle core: particle types, particle systems with their particles
// and emitters, and the two global tables that index them. Types, systems
// and emitters are addressed by index; an index that names nothing makes an
// operation do nothing (or answer false, 0 or -1) without a message.
//
// Reals are 32-bit floats; each computed real is rounded to a float when it
// is stored. Colours are script colours (red in the low byte). Angles are
// degrees counter-clockwise on the screen (y down, so 270 points down).
#include <cstdint>

enum ParticleShape : int32_t {
  PT_SHAPE_PIXEL = 0,
  PT_SHAPE_DISK = 1,
  PT_SHAPE_SQUARE = 2,
  PT_SHAPE_LINE = 3,
  PT_SHAPE_STAR = 4,
  PT_SHAPE_CIRCLE = 5,
  PT_SHAPE_RING = 6,
  PT_SHAPE_SPHERE = 7,
  PT_SHAPE_FLARE = 8,
  PT_SHAPE_SPARK = 9,
  PT_SHAPE_EXPLOSION = 10,
  PT_SHAPE_CLOUD = 11,
  PT_SHAPE_SMOKE = 12,
  PT_SHAPE_SNOW = 13,
  PT_SHAPE_COUNT = 14,
};
enum ParticleDistribution : int32_t { PS_DISTR_LINEAR = 0, PS_DISTR_GAUSSIAN = 1, PS_DISTR_INVGAUSSIAN = 2 };
enum ParticleRegionShape : int32_t {
  PS_SHAPE_RECTANGLE = 0,
  PS_SHAPE_ELLIPSE = 1,
  PS_SHAPE_DIAMOND = 2,
  PS_SHAPE_LINE = 3,
};
enum ParticleColourMode : int32_t {
  PT_COLOUR_ONE = 0,
  PT_COLOUR_TWO = 1,
  PT_COLOUR_THREE = 2,
  PT_COLOUR_RGB = 3,
  PT_COLOUR_HSV = 4,
  PT_COLOUR_MIX = 5,
};

// How a particle looks, moves and lives. The initialisers are a new type's.
struct ParticleType {
  int32_t sprite = -1;  // when it names no sprite, the shape is drawn
  uint8_t animate = 1;
  uint8_t stretch = 0;
  uint8_t randomFrame = 0;
  int32_t shape = PT_SHAPE_PIXEL;
  float sizeMin = 1, sizeMax = 1, sizeIncrement = 0, sizeWiggle = 0;
  float xScale = 1, yScale = 1;
  int32_t lifeMin = 100, lifeMax = 100;
  int32_t deathType = 0, deathNumber = 0;  // number -k: one with chance 1 in k
  int32_t stepType = 0, stepNumber = 0;
  float speedMin = 0, speedMax = 0, speedIncrement = 0, speedWiggle = 0;
  float directionMin = 0, directionMax = 0, directionIncrement = 0, directionWiggle = 0;
  float gravityAmount = 0, gravityDirection = 270;
  float orientationMin = 0, orientationMax = 0, orientationIncrement = 0, orientationWiggle = 0;
  uint8_t orientationRelative = 0;
  int32_t colourMode = PT_COLOUR_ONE;
  // Modes 0, 1, 2, 5: colours 1-3 in words 0-2. Modes 3, 4: minimum and
  // maximum of the first channel in words 0-1, second 2-3, third 4-5.
  uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
  float alphaStart = 1, alphaMiddle = 1, alphaEnd = 1;
  uint8_t additive = 0;
};

struct Particle {
  uint8_t alive;
  int32_t type;
  int32_t age;
  int32_t life;  // the age at which it dies
  float x, y;
  float speed;
  float direction;
  float orientation;  // image angle before wiggle
  uint32_t colour;
  float alpha;
  float size;  // before wiggle
  int32_t startFrame;
  int32_t seed;  // 0-99999: the phase of the wiggles
  // The direction of the last step taken and its cosine and sine, so that a
  // particle keeping its direction needs no trigonometry (NaN: none yet).
  float stepDirection;
  float stepCos, stepSin;
};

struct ParticleEmitter {
  uint8_t inUse = 1;
  int32_t number = 0;  // streamed every step; -k: one with chance 1 in k
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  int32_t distribution = PS_DISTR_LINEAR;
  int32_t shape = PS_SHAPE_RECTANGLE;
  int32_t type = 0;
};

// The initialisers are a cleared system's. The live particles are the first
// particleCount entries of particles, oldest first; records past the count
// stay allocated for reuse.
struct ParticleSystem {
  int32_t particleCapacity = 0;
  Particle* particles = nullptr;
  // Records allocated, at least the capacity: storage grows by doubling so
  // that additions one at a time do not copy the whole array every 100.
  int32_t particleSlots = 0;
  int32_t particleCount = 0;
  int32_t emitterCount = 0;  // slots; the capacity always equals it
  ParticleEmitter* emitters = nullptr;
  uint8_t oldToNew = 1;
  float depth = 0;  // greater depths draw first
  float x = 0, y = 0;  // added to every particle's position when drawn
  uint8_t automaticUpdate = 1;
  uint8_t automaticDraw = 1;
};

// Particles one system holds at most, and particles one burst or creation
// call makes at most: a huge number would otherwise sum past 32 bits and
// ask for a giant array.
constexpr int32_t PARTICLE_SYSTEM_MAX = 16 * 1024 * 1024;
constexpr int32_t PARTICLE_CALL_MAX = 256 * 1024;
// Particles the step and death spawning of one system's update make at most,
// so that types that spawn each other cannot grow without bound.
constexpr int32_t PARTICLE_SPAWN_MAX_PER_UPDATE = 100000;

// --- Types -------------------------------------------------------------------------------------
int32_t ParticleType_Create();  // lowest empty slot, else a new slot at the end
void ParticleType_Destroy(int32_t index);
bool ParticleType_Exists(int32_t index);
ParticleType* ParticleType_Get(int32_t index);  // null when the index names no type
int32_t ParticleType_TableLength();
void ParticleType_Reset(int32_t index);  // a new type's values; additive stays
// Releases every type and the table; the effects make their types again.
void ParticleType_FreeAll();
// Tests: the types' table is as a new process has it.
bool ParticleType_IsFresh();

void ParticleType_Shape(int32_t index, int32_t shape);  // sprite becomes -1
void ParticleType_Sprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool randomFrame);
void ParticleType_Size(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_Scale(int32_t index, float x, float y);
void ParticleType_Life(int32_t index, int32_t min, int32_t max);
void ParticleType_Step(int32_t index, int32_t number, int32_t type);
void ParticleType_Death(int32_t index, int32_t number, int32_t type);
void ParticleType_Speed(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_Direction(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_Orientation(int32_t index, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_Gravity(int32_t index, float amount, float direction);
void ParticleType_Colour1(int32_t index, uint32_t colour);
void ParticleType_Colour2(int32_t index, uint32_t colour1, uint32_t colour2);
void ParticleType_Colour3(int32_t index, uint32_t colour1, uint32_t colour2, uint32_t colour3);
void ParticleType_ColourRGB(int32_t index, uint32_t rMin, uint32_t rMax, uint32_t gMin, uint32_t gMax, uint32_t bMin,
                            uint32_t bMax);
void ParticleType_ColourHSV(int32_t index, uint32_t hMin, uint32_t hMax, uint32_t sMin, uint32_t sMax, uint32_t vMin,
                            uint32_t vMax);
void ParticleType_ColourMix(int32_t index, uint32_t colour1, uint32_t colour2);
void ParticleType_Alpha1(int32_t index, float alpha);
void ParticleType_Alpha2(int32_t index, float start, float end);
void ParticleType_Alpha3(int32_t index, float start, float middle, float end);
void ParticleType_Blend(int32_t index, bool additive);

// --- Systems -----------------------------------------------------------------------------------
int32_t ParticleSystem_Create();  // lowest empty slot, else a new slot at the end
void ParticleSystem_Destroy(int32_t index);
bool ParticleSystem_Exists(int32_t index);
ParticleSystem* ParticleSystem_Get(int32_t index);  // null when the index names no system
int32_t ParticleSystem_TableLength();
// Particles and emitters gone, every setting as a new system's.
void ParticleSystem_Clear(int32_t index);
// Particles gone (capacity 0); emitters and settings stay.
void ParticleSystem_ClearParticles(int32_t index);
int32_t ParticleSystem_Count(int32_t index);
void ParticleSystem_DrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_Depth(int32_t index, float depth);
void ParticleSystem_Position(int32_t index, float x, float y);
void ParticleSystem_AutomaticUpdate(int32_t index, bool on);
void ParticleSystem_AutomaticDraw(int32_t index, bool on);
void ParticleSystem_FreeAll();  // every system, lowest index first, and the table
// Tests: the systems' table is as a new process has it.
bool ParticleSystem_IsFresh();

// --- Emitters ----------------------------------------------------------------------------------
// The lowest slot not in use, else a new slot; -1 when the system does not exist.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);  // the slot stays, not in use
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);

// --- Making particles (Particle_Create.cpp) ----------------------------------------------------
// A float from min to max by the distribution; min, drawing nothing, when
// max is not above min.
float Particle_RandomRange(float min, float max, int32_t distribution);
// The colour from the type, age and life: birth rules at age or life 0 or
// less, else the blend over life of the two- and three-colour modes.
void Particle_ComputeColour(Particle* particle);
// Fills a record from the type at (x, y); the type must exist.
void Particle_Create(float x, float y, int32_t type, Particle* particle);
// Adds number particles of the type at (x, y), the newest at the end.
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
// The same, each particle then given the colour.
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
// number particles of the type (not the emitter's) over the emitter's
// region; -k makes one with chance 1 in k.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
// Room for count + more particles (grown to exactly that when smaller).
void ParticleSystem_Reserve(ParticleSystem* ps, int64_t total);

// --- The step (Particle_Update.cpp) ------------------------------------------------------------
void ParticleSystem_UpdateAll();  // every system with automatic update
void ParticleSystem_Update(int32_t system);
void ParticleSystem_AgeParticles(int32_t system);
void ParticleSystem_Move(int32_t system);
void ParticleSystem_UpdateAppearance(int32_t system);
void Particle_VectorToDirectionSpeed(float dx, float dy, float* direction, float* speed);

// --- Drawing (Particle_Draw.cpp) ---------------------------------------------------------------
void ParticleSystem_Draw(int32_t system);
void ParticleSystem_DrawParticles(int32_t system, int32_t first, int32_t end, int32_t step);
// Depths of the systems that exist and draw automatically; -1e9 for none.
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);
// The shape textures made at start-up (Particle_Init), released at shutdown.
void Particle_CreateShapeTextures();
void Particle_DestroyShapeTextures();
