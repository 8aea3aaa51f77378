// The one road by which a rig's load is refused: a reader that finds a file
// missing or damaged names the rig, the file and what is wrong; the rig
// data holder is marked, its other readers stop, and createDollData drops
// the half-made holder, so createDollInstance gives noone and the game goes
// on without that rig. The player hears of a damaged rig once, however
// many times the game asks for it.
#include <string>
#include <unordered_set>

#include "Files/Files_Rig.h"

namespace files {

using namespace game;

namespace {

// The holders refused in this run, by instance id (a holder leaves the set
// when it is dropped).
std::unordered_set<int32_t>& RefusedHolders() {
  static std::unordered_set<int32_t> ids;
  return ids;
}

// The refusals reported while the rig cache lives: each enemy made from a
// damaged rig loads it anew, and the player is told once.
std::unordered_set<std::string>& Reported() {
  static std::unordered_set<std::string> texts;
  return texts;
}

}  // namespace

void RefuseRig(CObjInstance** self, CObjInstance** other, CObjInstance* rig, const ScriptValue& file,
               const std::string& what) {
  if (!rig || !RefusedHolders().insert(rig->id).second) return;  // one error per rig
  const std::string name = Text(Slot(rig, instance::DollName));
  const std::string text = std::string(kRigRefused) + "\nrig \"" + name + "\", file \"" + Text(file) + "\": " + what;
  if (Reported().insert(text).second) Builtin(self, other, vxf_show_error, text.c_str(), 0);
}

bool Refused(const CObjInstance* rig) { return rig && RefusedHolders().count(rig->id) != 0; }

void ForgetRefusal(const CObjInstance* rig) {
  if (rig) RefusedHolders().erase(rig->id);
}

void ForgetReportedRefusals() { Reported().clear(); }

}  // namespace files
