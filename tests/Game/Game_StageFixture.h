#pragma once
// The game started for its stage scripts: the data root in the test's
// folder, the map cache and tile list that the start-up object makes, a
// stage data record to run the scripts on, stage files built byte by byte,
// and scrambled pictures.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Game/Game_RunFixture.h"
#include "Files/Files_Format.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"
#include "Sprite/Sprite_ImageFiles.h"

// A stage file's bytes, value by value as the codec writes them.
struct StageBytes {
  std::vector<uint8_t> b;
  StageBytes& U8(double v) { return Put(v, 1, 0); }
  StageBytes& U16(double v) { return Put(v, 2, 0); }
  StageBytes& B16(double v) { return Put(v, 2, 2047); }
  StageBytes& B32(double v) { return Put(v, 4, 134217727); }
  StageBytes& Put(double v, int width, double bias) {
    const uint64_t t = uint64_t(int64_t(v + bias));
    for (int i = width - 1; i >= 0; --i) b.push_back(uint8_t((t >> (8 * i)) & 255));
    return *this;
  }
  // An element record of version 1 or later, with its properties.
  StageBytes& Element(int code, double index, double x, double y, double layer, double angle100, double xs100,
                      double ys100, const std::vector<double>& props) {
    U8(code).U16(index).U16(x).U16(y).B16(layer).B32(angle100).B32(xs100).B32(ys100).U8(double(props.size()));
    for (double p : props) B16(p);
    return *this;
  }
};

class GameStageTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
    Prepare();
  }

  // What the start-up object gives the stage scripts, where it has not.
  void Prepare() {
    namespace g = game::global;
    cvx::Global(g::rootDir) = folder.c_str();
    cvx::Global(g::tempDir) = (folder + "/tmp").c_str();
    Mkdir("tmp");
    Mkdir("data/Map");
    me = NewRecord();
    CObjInstance* s = me;
    if (!cvx::Exists(&s, &s, cvx::Global(g::MapCacheObject)))
      cvx::Global(g::MapCacheObject) = cvx::Create(0, 0, game::object::objMapCache);
    if (!IsList(cvx::Global(g::MapTileList))) cvx::Global(g::MapTileList) = Call(vxf_ds_list_create);
    for (int i = 0; i < 8; ++i) {
      cvx::Elem(cvx::Global(g::background_offsetx), i) = 0;
      cvx::Elem(cvx::Global(g::background_offsety), i) = 0;
      cvx::Elem(cvx::Global(g::background_scrollx), i) = 1;
      cvx::Elem(cvx::Global(g::background_scrolly), i) = 1;
    }
  }
  bool IsList(const ScriptValue& v) { return v.Kind() != VALUE_UNDEFINED && cvx::Truth(Call(vxf_ds_exists, v, 2)); }

  // A compiled script run as an instance.
  template <class... A>
  cvx::Local Run(cvx::ScriptFunction fn, CObjInstance* self, A&&... args) {
    CObjInstance* s = self;
    CObjInstance* o = self;
    return cvx::Call(fn, &s, &o, std::forward<A>(args)...);
  }
  template <class... A>
  cvx::Local Call(int index, A&&... args) {
    CObjInstance* s = me;
    CObjInstance* o = me;
    return cvx::Builtin(&s, &o, index, std::forward<A>(args)...);
  }
  CObjInstance* NewRecord() { return Instance_Find(int32_t(cvx::Create(0, 0, game::object::objMapData))); }

  std::string Path(const std::string& relative) const { return folder + "/" + relative; }
  std::string MapFile(const std::string& relative) const { return folder + "/data/Map/" + relative; }
  void Mkdir(const std::string& relative) { std::system(("mkdir -p '" + Path(relative) + "'").c_str()); }
  void WriteMap(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::ofstream f(MapFile(relative), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void WriteMapText(const std::string& relative, const std::string& text) {
    std::ofstream(MapFile(relative), std::ios::binary) << text;
  }
  // A picture in the game's scrambled form.
  void WritePicture(const std::string& relative, int w, int h, PixelFill fill) {
    std::string png = ImageFile_Png(w, h, fill);
    for (char& c : png) c = char(c ^ files::kScrambleKey);
    std::ofstream(MapFile(relative), std::ios::binary) << png;
  }
  // The stage folder T with a mask, a tile strip and a background picture
  // and the three lists of the stage T/A naming them with these lines.
  void MakeStageFolder(const std::string& maskLine, const std::string& tileLine) {
    Mkdir("data/Map/T");
    WritePicture("T/m.spr", 32, 32, [](int, int) { return 0xFFFF0000u; });
    WritePicture("T/t.spr", 64, 16, [](int, int) { return 0xFF0000FFu; });
    WritePicture("T/b.spr", 16, 16, [](int, int) { return 0xFF808080u; });
    WriteMapText("T/A_mask.sprlist", maskLine + ",T/m.spr\r\n");
    WriteMapText("T/A_tile.sprlist", tileLine + ",T/t.spr\r\n");
    WriteMapText("T/A_back.sprlist", "T/b.spr\r\n");
  }
  // Loads the stage T/A with these bytes in the current room: the new record.
  CObjInstance* LoadStage(const std::vector<uint8_t>& bytes) {
    WriteMap("T/A.dat", bytes);
    return Instance_Find(int32_t(Num(Run(cvx_Script_loadMapData, me, "T/A.dat"))));
  }

  static std::vector<uint8_t> ReadBytes(const std::string& full) {
    std::ifstream f(full, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  static std::string ReadText(const std::string& full) {
    std::ifstream f(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // The game's trace lines (show_debug_message writes them to the user
  // console) and the runner's own debug lines together.
  std::string Log() const { return debug + errors; }
  // The user console from its first error report on; "" when there is none.
  std::string Failures() const {
    const size_t at = errors.find("ERROR");
    return at == std::string::npos ? std::string() : errors.substr(at);
  }

  double Num(const cvx::Local& v) { return cvx::Num(v.Value()); }
  double Slot(CObjInstance* inst, int32_t slot) { return cvx::Num(cvx::Slot(inst, slot)); }
  double ListSize(const ScriptValue& list) { return Num(Call(vxf_ds_list_size, list)); }
  double ListAt(const ScriptValue& list, double i) { return Num(Call(vxf_ds_list_find_value, list, i)); }
  std::vector<CObjInstance*> Tiles() { return Instances(game::object::objTile); }
  std::vector<CObjInstance*> Blocks() { return Instances(game::object::objBlock); }

  CObjInstance* me = nullptr;
};
