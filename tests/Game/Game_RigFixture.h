#pragma once
// Rigs built directly in a started game: rig data records with their
// motion tables made in the test and put in the rig data cache under a
// name, so that createDollInstance builds rigs from them without files.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Game/Game_RigBuild.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Run/Run_GameCode.h"

class RigTest : public GameRunTest {
 protected:
  using PartDef = RigPartDef;
  // The values of one key of one part, by keyed-array slot; unnamed ones
  // take the defaults of a new key.
  using KeyValues = std::map<int32_t, double>;

  // Starts the game with the rig globals in place (slow-motion rate 1, an
  // empty rig-id pool and a rig data cache).
  // A fatal runtime error reports and returns, so that a test can read it.
  void Begin();
  // Destroys every instance but the stand-in and the rig data cache (the
  // title of the first room, which a key press would leave).
  void ClearRoom();
  void TearDown() override;
  // A rig-level record with the parts; every motion gets the key times
  // given (motion m: keyTimes[m]) with draw-update interval 1 and the key
  // defaults. Cached under name; gives the record.
  CObjInstance* MakeRig(const std::string& name, const std::vector<PartDef>& parts,
                        const std::vector<std::vector<double>>& keyTimes);
  // Sets values of a part's key.
  void SetKey(CObjInstance* data, int part, int motion, int key, const KeyValues& values);
  // createDollInstance(x, y, name).
  double CreateRig(double x, double y, const std::string& name);
  CObjInstance* Rig(double id);
  CObjInstance* Part(CObjInstance* rig, int i);
  std::vector<double> List(const ScriptValue& list);
  // One update of the rig (user event 0) with StepDone cleared first.
  void Update(CObjInstance* rig);
  // A script run with self as the running instance.
  template <class... A>
  cvx::Local Run(cvx::ScriptFunction fn, CObjInstance* self, A&&... args) {
    CObjInstance* s = self ? self : m_any;
    CObjInstance* o = s;
    return cvx::Call(fn, &s, &o, std::forward<A>(args)...);
  }
  template <class... A>
  cvx::Local Fn(int builtin, A&&... args) {
    CObjInstance* s = m_any;
    CObjInstance* o = s;
    return cvx::Builtin(&s, &o, builtin, std::forward<A>(args)...);
  }
  double N(CObjInstance* inst, int32_t slot) { return cvx::Num(cvx::Slot(inst, slot)); }

  CObjInstance* m_any = nullptr;  // a running instance for calls from the test
};
