// The particle system table and the emitters of each system.
#include <algorithm>
#include <memory>
#include <vector>

#include "Particle/Particle_Core.h"
#include "Platform/MemoryManager.h"

namespace {
struct State {
  std::vector<std::unique_ptr<ParticleSystem>> systems;  // by index; null where destroyed
  bool operator==(const State&) const = default;
};
State s;

void FreeParticles(ParticleSystem* ps) {
  MemoryManager_Free(ps->particles);
  ps->particles = nullptr;
  // Capacity is the number of particles asked for and slots the number the block has room for.
  // Both go to 0 with the pointer, so the next reserve starts from an empty block.
  ps->particleCapacity = ps->particleCount = ps->particleSlots = 0;
}
void FreeEmitters(ParticleSystem* ps) {
  MemoryManager_Free(ps->emitters);
  ps->emitters = nullptr;
  ps->emitterCount = 0;
}
// The emitter when it is in use.
ParticleEmitter* LiveEmitter(int32_t system, int32_t emitter) {
  // The pointer returned is good until the system's emitter array next grows or is freed, so
  // callers use it at once and do not keep it.
  ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps || emitter < 0 || emitter >= ps->emitterCount) return nullptr;
  ParticleEmitter* e = &ps->emitters[emitter];
  return e->inUse ? e : nullptr;
}
}  // namespace

// The lowest destroyed slot is filled first: with systems 0 to 2 and 1 destroyed, the next one is
// 1 again. A number kept after its system was destroyed can therefore come to mean another system.
int32_t ParticleSystem_Create() {
  for (size_t i = 0; i < s.systems.size(); ++i)
    if (!s.systems[i]) {
      s.systems[i] = std::make_unique<ParticleSystem>();
      return static_cast<int32_t>(i);
    }
  s.systems.push_back(std::make_unique<ParticleSystem>());
  return static_cast<int32_t>(s.systems.size() - 1);
}

// Null for a number outside the table and for a destroyed slot. The systems are held by pointer,
// so one obtained here stays good while the table grows, until its system is destroyed.
ParticleSystem* ParticleSystem_Get(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= s.systems.size()) return nullptr;
  return s.systems[static_cast<size_t>(index)].get();
}
bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }
int32_t ParticleSystem_TableLength() { return static_cast<int32_t>(s.systems.size()); }

void ParticleSystem_Clear(int32_t index) {
  ParticleSystem* ps = ParticleSystem_Get(index);
  if (!ps) return;
  // Both arrays are freed before the defaults are assigned, since the assignment overwrites the
  // pointers to them. The system keeps its number and still exists.
  FreeParticles(ps);
  FreeEmitters(ps);
  *ps = ParticleSystem{};
}

void ParticleSystem_Destroy(int32_t index) {
  if (!ParticleSystem_Get(index)) return;
  ParticleSystem_Clear(index);
  // The slot stays in the table as null, so the other systems keep their numbers.
  s.systems[static_cast<size_t>(index)].reset();
}

void ParticleSystem_ClearParticles(int32_t index) {
  // Gives the particle memory back as well; emitters, depth and position stay.
  if (ParticleSystem* ps = ParticleSystem_Get(index)) FreeParticles(ps);
}

// Growth at least doubles the block, so adding particles one at a time does not reallocate each
// time: 101 asked with 100 slots makes 200 slots and a capacity of 101, if the maximum allows. A
// total above the maximum is cut down to it without notice, so capacity can end up below what was
// asked.
void ParticleSystem_Reserve(ParticleSystem* ps, int64_t total) {
  if (total <= ps->particleCapacity) return;
  if (total > PARTICLE_SYSTEM_MAX) total = PARTICLE_SYSTEM_MAX;
  if (total > ps->particleSlots) {
    // Worked out in 64 bits so that the doubling cannot overflow before it is capped.
    int64_t slots = std::max<int64_t>(total, static_cast<int64_t>(ps->particleSlots) * 2);
    if (slots > PARTICLE_SYSTEM_MAX) slots = PARTICLE_SYSTEM_MAX;
    ps->particles = static_cast<Particle*>(
        MemoryManager_ReAlloc(ps->particles, static_cast<size_t>(slots) * sizeof(Particle), __FILE__, __LINE__));
    ps->particleSlots = static_cast<int32_t>(slots);
  }
  ps->particleCapacity = static_cast<int32_t>(total);
}

int32_t ParticleSystem_Count(int32_t index) {
  const ParticleSystem* ps = ParticleSystem_Get(index);
  return ps ? ps->particleCount : 0;
}
// This setter and the four after it do nothing when the system does not exist.
void ParticleSystem_DrawOrder(int32_t index, bool oldToNew) {
  if (ParticleSystem* ps = ParticleSystem_Get(index)) ps->oldToNew = oldToNew;
}
void ParticleSystem_Depth(int32_t index, float depth) {
  if (ParticleSystem* ps = ParticleSystem_Get(index)) ps->depth = depth;
}
void ParticleSystem_Position(int32_t index, float x, float y) {
  if (ParticleSystem* ps = ParticleSystem_Get(index)) ps->x = x, ps->y = y;
}
void ParticleSystem_AutomaticUpdate(int32_t index, bool on) {
  if (ParticleSystem* ps = ParticleSystem_Get(index)) ps->automaticUpdate = on;
}
void ParticleSystem_AutomaticDraw(int32_t index, bool on) {
  if (ParticleSystem* ps = ParticleSystem_Get(index)) ps->automaticDraw = on;
}

// True for a table without slots; destroyed systems leave null slots behind, which count as used.
bool ParticleSystem_IsFresh() { return s == State{}; }

void ParticleSystem_FreeAll() {
  // Destroying does not shorten the table, so the loop meets every slot. Emptying it afterwards
  // makes numbering start at 0 again.
  for (size_t i = 0; i < s.systems.size(); ++i) ParticleSystem_Destroy(static_cast<int32_t>(i));
  s = {};
}

// Reuses the first emitter not in use and otherwise lengthens the array by one. The array may move
// when it grows, which ends the life of pointers into it.
int32_t ParticleEmitter_Create(int32_t system) {
  ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps) return -1;
  int32_t slot = 0;
  while (slot < ps->emitterCount && ps->emitters[slot].inUse) ++slot;
  if (slot == ps->emitterCount) {
    ps->emitters = static_cast<ParticleEmitter*>(MemoryManager_ReAlloc(
        ps->emitters, static_cast<size_t>(slot + 1) * sizeof(ParticleEmitter), __FILE__, __LINE__));
    ++ps->emitterCount;
  }
  // Overwrites raw new memory or the leftovers of an earlier emitter. The in-use mark is not set
  // separately, so it has to come from the default values.
  ps->emitters[slot] = ParticleEmitter{};
  return slot;
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
  ParticleSystem* ps = ParticleSystem_Get(system);
  // The emitter is just marked as free and the array keeps its length, so the others keep their
  // numbers.
  if (ps && emitter >= 0 && emitter < ps->emitterCount) ps->emitters[emitter].inUse = 0;
}
void ParticleEmitter_DestroyAll(int32_t system) {
  // Frees the array itself, so the system's emitter numbers start at 0 again.
  if (ParticleSystem* ps = ParticleSystem_Get(system)) FreeEmitters(ps);
}
bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return LiveEmitter(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
  // Back to default values in place, under the same number.
  if (ParticleEmitter* e = LiveEmitter(system, emitter)) *e = ParticleEmitter{};
}
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution) {
  ParticleEmitter* e = LiveEmitter(system, emitter);
  if (!e) return;
  e->xMin = xMin, e->xMax = xMax, e->yMin = yMin, e->yMax = yMax;
  e->shape = shape, e->distribution = distribution;
}
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number) {
  ParticleEmitter* e = LiveEmitter(system, emitter);
  // The type number is stored without checking that such a type exists.
  if (!e) return;
  e->type = type, e->number = number;
}
