#pragma once
// What the controllers, the movement, the collision scripts and the magic
// share: traced calls of other areas' scripts through
// their generated references, and an optional trace of what the character
// actions do (spawns, sounds, script calls, motion requests), which the
// tests read as an ordered log.
#include <cmath>
#include <cstdint>
#include <string>

#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Run/Run_GameCode.h"

#include "Rig/Rig_Common.h"

namespace chars {

using namespace cvx;

// The trace: null unless a test listens.
using TraceHook = void (*)(const std::string& line);
extern TraceHook g_trace;
void TraceLine(const std::string& line);
inline bool Tracing() { return g_trace != nullptr; }
// A number as the log writes it (whole numbers without a point, else 2 decimals).
std::string Fmt(double v);

// A number from a call argument (a place, a value or a number) for the trace.
inline double ArgNumber(double d) { return d; }
inline double ArgNumber(int i) { return i; }
inline double ArgNumber(const ScriptValue& v) { return Num(v); }
template <class Q, class = std::enable_if_t<IsPlace<Q>>>
double ArgNumber(const Q& q) {
  return Num(static_cast<const ScriptValue&>(q));
}
inline double ArgNumber(const char*) { return 0; }

// A compiled script's generated reference with its name for the trace:
// VX_TRACED(Quake) names cvx_Script_Quake, so a missing script is a build
// error and the trace names the script that is really called.
struct TracedScript {
  ScriptFunction fn;
  const char* name;
};
#define VX_TRACED(script) ::chars::TracedScript{cvx_Script_##script, #script}

// The script called with the arguments, traced as name(arg, ...) first
// (a script that traces what it does writes its lines after this one).
template <class... A>
Local CallTraced(TracedScript s, CObjInstance** self, CObjInstance** other, A&&... args) {
  if (Tracing()) {
    std::string line = std::string(s.name) + "(";
    bool first = true;
    ((line += (first ? "" : ", ") + Fmt(ArgNumber(args)), first = false), ...);
    TraceLine(line + ")");
  }
  return Call(s.fn, self, other, std::forward<A>(args)...);
}

// instance_create traced as "create <object> (x, y)".
double Spawn(double x, double y, int32_t object, const char* name);
// audio_play_sound(sound, 0, false) traced as "sound <name>".
void PlaySound(CObjInstance** self, CObjInstance** other, int32_t sound, const char* name);
// reserveChangeMotion(motion, key, diff) on self (the rig).
inline void Reserve(CObjInstance** self, CObjInstance** other, const ScriptValue& motion, double key, double diff) {
  CallTraced(VX_TRACED(reserveChangeMotion), self, other, motion, key, diff);
}

// The instance an id names while it is not removed (also deactivated): Live.
// The instance an id names while it is live (neither removed nor deactivated).
CObjInstance* Active(double id);

// The runtime's rounding: a half to the even neighbour, through a 32-bit integer.
inline double Round(double v) {
  double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -2147483648.0;
  return r;
}
inline double Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
// A key or flag tested as "at least 1": truncated toward zero, above 0.
inline bool AtLeastOne(const ScriptValue& v) { return ToInt(v) > 0; }

// The math built-ins in single precision, as the runtime computes them.
// The geometry wrappers are the rig area's.
using rig::LenX;
using rig::LenY;
using rig::PointDistance;
using rig::PointDirection;

}  // namespace chars
