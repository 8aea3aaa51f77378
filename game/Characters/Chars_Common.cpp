/*
 * Helpers shared by the character code: formatting and sending trace lines, creating objects,
 * playing sounds and looking up active instances. With g_trace null nothing is logged, but the
 * object or sound is still requested.
 */
#include "Characters/Chars_Common.h"

#include <cstdio>

#include "Object/Object_InstanceLife.h"

namespace chars {

TraceHook g_trace = nullptr;

void TraceLine(const std::string& line) {
  if (g_trace) g_trace(line);
}

std::string Fmt(double v) {
  char buf[64];
  // The bound keeps the pointless form to at most 15 digits: 3 gives 3, 2.5 gives 2.50.
  if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

double Spawn(double x, double y, int32_t object, const char* name) {
  const double id = Create(x, y, object);
  if (Tracing()) TraceLine("create " + std::string(name) + " (" + Fmt(float(x)) + ", " + Fmt(float(y)) + ")");
  return id;
}

void PlaySound(CObjInstance** self, CObjInstance** other, int32_t sound, const char* name) {
  if (Tracing()) TraceLine("sound " + std::string(name));
  Builtin(self, other, vxf_audio_play_sound, sound, 0, 0);
}

CObjInstance* Active(double id) {
  CObjInstance* inst = Live(id);
  return inst && !inst->deactivated ? inst : nullptr;
}

}  // namespace chars
