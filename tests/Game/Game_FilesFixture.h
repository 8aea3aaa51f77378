#pragma once
// The game started under the fixture for its file scripts: the data root and
// the temporary folder in the test's folder, an instance to run scripts as,
// and byte-level helpers for the files they read and write.
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Game/Game_RunFixture.h"
#include "IO/IO_DialogAnswers.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"
#include "Test_Environment.h"

class GameFilesTest : public GameRunTest {
 protected:
  const SavedEnvironment m_savedEnvironment{"XDG_DATA_HOME"};
  void SetUp() override {
    GameRunTest::SetUp();
    // The runner's save area and the libraries' folders in the test's folder.
    setenv("XDG_DATA_HOME", (folder + "/home").c_str(), 1);
    ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
    cvx::Global(game::global::rootDir) = folder.c_str();
    cvx::Global(game::global::tempDir) = (folder + "/tmp").c_str();
    Mkdir("tmp");
    me = NewHolder();
  }

  void TearDown() override {
    DialogAnswers_Reset();
    GameRunTest::TearDown();
  }

  // The answers of the next dialogs, in order (in this process, at once).
  void Answer(std::initializer_list<std::string> answers) {
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    DialogAnswers_SetText(text.c_str());
  }

  // A new objDollData instance (a rig data holder or a part holder).
  CObjInstance* NewHolder() { return Instance_Find(int32_t(cvx::Create(0, 0, game::object::objDollData))); }

  // A compiled script run with the instance as self and other.
  template <class... A>
  cvx::Local Run(cvx::ScriptFunction fn, CObjInstance* self, A&&... args) {
    CObjInstance* s = self;
    CObjInstance* o = self;
    return cvx::Call(fn, &s, &o, std::forward<A>(args)...);
  }
  template <class... A>
  cvx::Local Run(cvx::ScriptFunction fn, A&&... args) {
    return Run(fn, me, std::forward<A>(args)...);
  }
  // A built-in by its shared record.
  template <class... A>
  cvx::Local Call(int index, A&&... args) {
    CObjInstance* s = me;
    CObjInstance* o = me;
    return cvx::Builtin(&s, &o, index, std::forward<A>(args)...);
  }

  std::string Path(const std::string& relative) const { return folder + "/" + relative; }
  void Mkdir(const std::string& relative) { std::system(("mkdir -p '" + Path(relative) + "'").c_str()); }
  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::ofstream f(Path(relative), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void WriteText(const std::string& relative, const std::string& text) {
    std::ofstream(Path(relative), std::ios::binary) << text;
  }
  std::vector<uint8_t> ReadBytes(const std::string& full) const {
    std::ifstream f(full, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  bool FileThere(const std::string& full) const { return std::ifstream(full).good(); }

  double Num(const cvx::Local& v) { return cvx::Num(v.Value()); }
  double Slot(CObjInstance* inst, int32_t slot) { return cvx::Num(cvx::Slot(inst, slot)); }
  double Elem(CObjInstance* inst, int32_t slot, double i, double j) {
    return cvx::Num(cvx::Read(cvx::Slot(inst, slot), i, j));
  }
  // The holder of part i of a rig data holder.
  CObjInstance* Part(CObjInstance* rig, double i) {
    return Instance_Find(int32_t(Num(Call(vxf_ds_list_find_value, cvx::Slot(rig, game::instance::PartsList), i))));
  }
  double ListSize(const ScriptValue& list) { return Num(Call(vxf_ds_list_size, list)); }

  CObjInstance* me = nullptr;
};
