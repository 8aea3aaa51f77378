// The one road by which a rig's load is refused: a reader that finds a file
// missing or damaged names the rig, the file and what is wrong; the rig
// data holder is marked, its other readers stop, and createDollData drops
// the half-made holder, so createDollInstance gives noone and the game goes
// on without that rig.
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

}  // namespace

void RefuseRig(CObjInstance** self, CObjInstance** other, CObjInstance* rig, const ScriptValue& file,
               const std::string& what) {
  if (!rig || !RefusedHolders().insert(rig->id).second) return;  // one error per rig
  const std::string name = Text(Slot(rig, instance::DollName));
  const std::string text = std::string(kRigRefused) + "\nrig \"" + name + "\", file \"" + Text(file) + "\": " + what;
  Builtin(self, other, vxf_show_error, text.c_str(), 0);
}

bool Refused(const CObjInstance* rig) { return rig && RefusedHolders().count(rig->id) != 0; }

void ForgetRefusal(const CObjInstance* rig) {
  if (rig) RefusedHolders().erase(rig->id);
}

}  // namespace files
