#pragma once
// The rig editor's saves as a level designer makes them: a copy of Dov in a
// working folder (its pictures as PNG files), opened in the editor, edited
// by mouse, keys and typed boxes, saved with Control+Shift+S and Control+S.
// Helpers read back every file a save wrote and open the saved rig, copied
// without its PNG files, in the game.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Files_Format.h"
#include "Files/Files_Rig.h"
#include "Game/Game_RigEditorFixture.h"

namespace rigeditortest {

namespace fs = std::filesystem;
using namespace game;

class RigEditorSaveTest : public RigEditorTest {
 protected:
  using Local = cvx::Local;
  static std::string Dov() { return VX_GAME_CONTENT_DIR "/data/Doll/Dov"; }
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  static std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes) {
    for (uint8_t& b : bytes) b = uint8_t(b ^ files::kScrambleKey);
    return bytes;
  }
  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(f, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) break;
      out.push_back(line);
    }
    return out;
  }
  // The picture names of an image list ("/hip[a].spr").
  static std::vector<std::string> Pictures(const std::string& list) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(list)) out.push_back(line.substr(line.rfind(',') + 1));
    return out;
  }
  std::string Dir(const std::string& name) const { return folder + "/data/Doll/" + name; }
  // Dov as a designer keeps it: every picture a PNG, no scrambled file.
  std::string DesignerCopy(const std::string& name) {
    const std::string dir = Dir(name);
    fs::create_directories(folder + "/data/Doll");
    fs::copy(Dov(), dir, fs::copy_options::recursive);
    for (const std::string& picture : Pictures(dir + "/image.dat")) {
      const std::string spr = dir + picture;
      std::ofstream png(spr.substr(0, spr.size() - 4) + ".png", std::ios::binary);
      const std::vector<uint8_t> plain = Scrambled(Bytes(spr));
      png.write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
      fs::remove(spr);
    }
    return dir;
  }
  // Control+Shift+S, then Control+S on every motion, each answered with
  // the file in dir; W steps to the next motion.
  void SaveEverything(const std::string& dir) {
    AnswerDialogs({dir + "/chrbase.dat"});
    Chord({17, 16}, 83);
    const std::vector<std::string> motions = Lines(dir + "/motion.dat");
    for (size_t m = 0; m < motions.size(); ++m) {
      ASSERT_EQ(Sel(instance::EditMotNum), double(m));
      AnswerDialogs({dir + "/" + motions[m] + ".motbase"});
      Chord({17}, 83);
      Press(87);
    }
  }
  // The saved folder copied to a new rig name without its PNG files (as a
  // player's copy has them; with them when keepPng) and opened in the game:
  // the rig, with every part's picture found.
  CObjInstance* Reopen(const std::string& dir, const std::string& name, bool keepPng = false) {
    const std::string copy = Dir(name);
    fs::copy(dir, copy, fs::copy_options::recursive);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(copy))
      if (e.path().extension() == ".png" && !keepPng) fs::remove(e.path());
    errors.clear();
    CObjInstance* doll = RigTest::Rig(cvx::Num(Run(cvx_Script_createDollInstance, m_any, 300, 200, name.c_str())));
    EXPECT_NE(doll, nullptr) << errors;
    EXPECT_TRUE(Running()) << errors;
    EXPECT_EQ(errors.find("見つかりませんでした"), std::string::npos) << errors;
    if (!doll) return nullptr;
    for (double id : List(cvx::Slot(doll, instance::PartsList)))
      EXPECT_NE(N(RigTest::Rig(id), instance::Sprite), sprite::sprNotFound) << "part " << id;
    return doll;
  }
  // Every scrambled picture the image list names is there, the PNG beside
  // it scrambled.
  void ExpectPicturesWritten(const std::string& dir) {
    const std::vector<std::string> pictures = Pictures(dir + "/image.dat");
    EXPECT_FALSE(pictures.empty());
    for (const std::string& picture : pictures) {
      SCOPED_TRACE(picture);
      const std::string spr = dir + picture;
      ASSERT_TRUE(fs::exists(spr));
      EXPECT_EQ(Bytes(spr), Scrambled(Bytes(spr.substr(0, spr.size() - 4) + ".png")));
    }
  }
  // The part whose image is the named picture, in a rig data holder.
  int PartWithPicture(CObjInstance* data, const std::string& picture) {
    Local names = cvx::Slot(data, instance::SpriteFileNameData);
    const double at = cvx::Num(Fn(vxf_ds_list_find_index, names, picture.c_str()));
    Local sprite = Fn(vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteData), at);
    for (int i = 0; i < int(List(cvx::Slot(data, instance::PartsList)).size()); ++i)
      if (N(Holder(data, i), instance::Sprite) == cvx::Num(sprite)) return i;
    return -1;
  }
  std::string PictureOf(CObjInstance* data, int part) {
    const double at = cvx::Num(Fn(vxf_ds_list_find_index, cvx::Slot(data, instance::SpriteData),
                                  N(Holder(data, part), instance::Sprite)));
    return ValueText(Fn(vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteFileNameData), at));
  }
  // Part order by picture, with each part's parent by picture ("" for a root).
  std::vector<std::pair<std::string, std::string>> Tree(CObjInstance* data) {
    std::vector<std::pair<std::string, std::string>> out;
    const int n = int(List(cvx::Slot(data, instance::PartsList)).size());
    for (int i = 0; i < n; ++i) {
      const double parent = N(Holder(data, i), instance::Parent);
      out.emplace_back(PictureOf(data, i), parent >= 0 && parent < n ? PictureOf(data, int(parent)) : "");
    }
    return out;
  }
};

}  // namespace rigeditortest

using rigeditortest::RigEditorSaveTest;
