// The rig files through the game's readers and writers: base and part
// files, the image list with scrambled pictures, motion files, templates
// and the rig folder, with the mended faults.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Files/Files_Format.h"
#include "Files/Files_Rig.h"
#include "Game/Game_FilesFixture.h"

using namespace game;
using cvx::Local;

namespace {

// Rigs built in memory and files written by hand pass through the game's own readers and writers,
// and the outcome is compared byte by byte or slot by slot. NewRig makes a holder whose PartsList
// leads to one holder per part; AddImage, Set and SetElem fill it, and In runs a native writer in
// its scope, while Run enters the reading scripts. The binary files share one shape: two bytes 0,
// elements that each start with a key byte, and a closing 255. Messages are looked for in the
// texts debug and errors, and errors also takes plain progress lines.
class GameFilesRigTest : public GameFilesTest {
 protected:
  // A rig data holder with its lists and n part holders at their defaults.
  CObjInstance* NewRig(int parts) {
    CObjInstance* rig = NewHolder();
    // The lists have to exist before a part or image is added. HPMax, DollScale and the other base
    // values get no default here, so a test that writes a base file sets the ones whose bytes it
    // compares.
    cvx::Slot(rig, instance::PartsList) = Call(vxf_ds_list_create);
    cvx::Slot(rig, instance::SpriteData) = Call(vxf_ds_list_create);
    cvx::Slot(rig, instance::SpriteFileNameData) = Call(vxf_ds_list_create);
    for (int i = 0; i < parts; ++i) {
      CObjInstance* p = NewHolder();
      // The default script runs in the part's own scope. The writers leave out values still at
      // their default, so without this call the expected bytes of a part file would not hold.
      Run(cvx_Script_setDefPartDataValue, p);
      Call(vxf_ds_list_add, cvx::Slot(rig, instance::PartsList), p->id);
    }
    return rig;
  }
  // SpriteData and SpriteFileNameData run in parallel: entry i of one belongs to entry i of the
  // other, so both grow together. The rig files store a picture as its index in this list, which
  // makes the order of the calls part of the expected bytes.
  void AddImage(CObjInstance* rig, double sprite, const char* name) {
    Call(vxf_ds_list_add, cvx::Slot(rig, instance::SpriteData), sprite);
    Call(vxf_ds_list_add, cvx::Slot(rig, instance::SpriteFileNameData), name);
  }
  void Set(CObjInstance* inst, int32_t slot, double v) { cvx::Slot(inst, slot) = v; }
  // For motion data m is the motion number and k the key within it; a template keeps its poses
  // under m, with k at 0.
  void SetElem(CObjInstance* inst, int32_t slot, double m, double k, double v) { cvx::Elem(cvx::Slot(inst, slot), m, k) = v; }
  // A C++ step of a save, run in the scope of an instance.
  template <class F>
  void In(CObjInstance* inst, F f) {
    // The writers take pointers to self and other. Both are local copies here, so a step that
    // changes them leaves the caller's inst alone.
    CObjInstance* s = inst;
    CObjInstance* o = inst;
    f(&s, &o);
  }
  // The rig editor's marks: a parts list panel whose row i has a delete
  // button with BorderColor 255 for each deleted part.
  void MarkDeleted(int parts, std::vector<int> deleted) {
    // A writer gets no list of deleted parts as an argument; the panel instance made here is the
    // only thing that tells it. The mark is reached from the panel through PartInfoButton to row
    // i, and from there through DeleteButton to BorderColor.
    CObjInstance* panel = Instance_Find(int32_t(cvx::Create(0, 0, object::objPartsList)));
    cvx::Slot(panel, instance::PartInfoButton) = Call(vxf_ds_list_create);
    for (int i = 0; i < parts; ++i) {
      CObjInstance* row = NewHolder();
      CObjInstance* button = NewHolder();
      cvx::Slot(row, instance::DeleteButton) = button->id;
      bool gone = std::find(deleted.begin(), deleted.end(), i) != deleted.end();
      cvx::Slot(button, instance::BorderColor) = gone ? 255 : 0;
      // Rows are added in part order, as a row's place in the list is the part number it speaks
      // for.
      Call(vxf_ds_list_add, cvx::Slot(panel, instance::PartInfoButton), row->id);
    }
  }
  std::string Content(const char* picture) const { return std::string(VX_GAME_CONTENT_DIR) + "/pictures/" + picture; }
  // XOR with one fixed key undoes itself, so the same function gives the scrambled form of a
  // picture and would also restore it. It takes a copy and leaves the caller's bytes as they were.
  std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes) const {
    for (uint8_t& b : bytes) b = uint8_t(b ^ files::kScrambleKey);
    return bytes;
  }
};

TEST_F(GameFilesRigTest, BaseAndPartFilesWriteAndReadBack) {
  Mkdir("data/Doll/T");
  CObjInstance* rig = NewRig(3);
  // sprWhite becomes picture 0 and sprBlock picture 1; these indices, not the sprite numbers, are
  // what the files below hold.
  AddImage(rig, sprite::sprWhite, "/a.spr");
  AddImage(rig, sprite::sprBlock, "/b.spr");
  Set(rig, instance::HPMax, 250);
  Set(rig, instance::MaskSprite, sprite::sprBlock);
  Set(rig, instance::DollScale, 1.234);
  Set(rig, instance::DrawInterpolation, 0);
  Set(Part(rig, 0), instance::IsBaseDoll, 1);
  Set(Part(rig, 1), instance::Parent, 0);
  Set(Part(rig, 1), instance::Sprite, sprite::sprBlock);
  Set(Part(rig, 1), instance::ParentOffsetRate, 2);
  Set(Part(rig, 2), instance::Parent, 1);
  Set(Part(rig, 2), instance::Sprite, sprite::sprWhite);
  // Chosen to differ from the default 1 by less than the file can hold: the element is written,
  // but 1.00005 x 10000 = 10000.5 is cut to 10000 and reads back as exactly 1.
  Set(Part(rig, 2), instance::ParentOffsetRate, 1.00005);
  Set(Part(rig, 2), instance::IsApplyParentScale, 1);
  In(rig, [&](CObjInstance** s, CObjInstance** o) {
    files::WriteDollBaseFile(s, o, cvx::Literal(Path("data/Doll/T/chrbase.dat").c_str()), 3);
    files::WriteDollPartFile(s, o, cvx::Literal(Path("data/Doll/T/chrpart.dat").c_str()));
  });
  // After the two leading zeros: key 0 part count 3; key 1 HPMax 250 in two bytes; key 2 mask
  // picture 1; key 3 interpolation 0; key 4 scale in two bytes, 1.234 x 100 cut to 123; then the
  // end mark.
  EXPECT_EQ(ReadBytes(Path("data/Doll/T/chrbase.dat")),
            (std::vector<uint8_t>{0, 0, 0, 3, 1, 0, 250, 2, 1, 3, 0, 4, 0, 123, 255}));
  // Each element is key, part, value. Key 2 marks part 0 as base; key 0 is the parent, key 1 the
  // picture index, key 3 the offset rate x 10000 in four bytes (0x4E20 = 20000 for rate 2), key 4
  // the parent scale flag. Part 0 has one element only, because its other values are defaults.
  EXPECT_EQ(ReadBytes(Path("data/Doll/T/chrpart.dat")),
            (std::vector<uint8_t>{0, 0, 2, 0, 1,  0, 1, 0, 1, 1, 1, 3, 1, 0, 0, 0x4E, 0x20,
                                  0, 2, 1, 1, 2, 0, 3, 2, 0, 0, 0x27, 0x10, 4, 2, 1, 255}));
  CObjInstance* back = NewRig(0);
  // The pictures must be listed in the same order as at the save, or the stored index 1 would lead
  // to another sprite than sprBlock. The part holders, in contrast, come from the base file's
  // count, so this rig starts with none.
  AddImage(back, sprite::sprWhite, "/a.spr");
  AddImage(back, sprite::sprBlock, "/b.spr");
  // The base file goes first: it makes the part holders that the part file then fills, and an
  // element for a part not yet in the list would be dropped.
  Run(cvx_Script_readDollBaseData, back, "/data/Doll/T/chrbase.dat");
  Run(cvx_Script_readDollPartData, back, "/data/Doll/T/chrpart.dat");
  EXPECT_EQ(Slot(back, instance::PartsNum), 3);
  EXPECT_EQ(Slot(back, instance::HPMax), 250);
  EXPECT_EQ(Slot(back, instance::MaskSprite), sprite::sprBlock);
  EXPECT_EQ(Slot(back, instance::DrawInterpolation), 0);
  EXPECT_DOUBLE_EQ(Slot(back, instance::DollScale), 1.23);
  ASSERT_EQ(ListSize(cvx::Slot(back, instance::PartsList)), 3);
  EXPECT_EQ(Slot(Part(back, 0), instance::IsBaseDoll), 1);
  // Part 0 had no parent or picture element, so these two are the defaults the reader gave the new
  // holder: noone (-4) and no sprite (-1).
  EXPECT_EQ(Slot(Part(back, 0), instance::Parent), -4);
  EXPECT_EQ(Slot(Part(back, 0), instance::Sprite), -1);
  EXPECT_EQ(Slot(Part(back, 1), instance::Parent), 0);
  EXPECT_EQ(Slot(Part(back, 1), instance::Sprite), sprite::sprBlock);
  EXPECT_EQ(Slot(Part(back, 1), instance::ParentOffsetRate), 2);
  EXPECT_EQ(Slot(Part(back, 2), instance::ParentOffsetRate), 1);
  EXPECT_EQ(Slot(Part(back, 2), instance::IsApplyParentScale), 1);
}

// Deleted parts are left out and parents renumbered; an all-default rig
// has a part file of three bytes; values outside a byte are mended.
TEST_F(GameFilesRigTest, WritersLeaveOutDeletedPartsAndMendByteValues) {
  CObjInstance* rig = NewRig(4);
  // The parent lies behind the deleted part, so both the part's own number and its parent's have
  // to move.
  Set(Part(rig, 2), instance::Parent, 3);
  MarkDeleted(4, {1});
  In(rig, [&](CObjInstance** s, CObjInstance** o) {
    files::WriteDollPartFile(s, o, cvx::Literal(Path("part.dat").c_str()));
  });
  // With part 1 gone, parts 0, 2, 3 become 0, 1, 2. The one value that is no default, parent 3 of
  // part 2, is thus written as key 0, part 1, parent 2.
  EXPECT_EQ(ReadBytes(Path("part.dat")), (std::vector<uint8_t>{0, 0, 0, 1, 2, 255}));
  CObjInstance* plain = NewRig(2);
  Set(plain, instance::HPMax, 100);
  Set(plain, instance::DrawInterpolation, 1);
  Set(plain, instance::DollScale, 1);
  In(plain, [&](CObjInstance** s, CObjInstance** o) {
    files::WriteDollPartFile(s, o, cvx::Literal(Path("plain.dat").c_str()));
    // A mask sprite not in the image list (-1) is left out; 300 parts keep their low byte.
    files::WriteDollBaseFile(s, o, cvx::Literal(Path("base.dat").c_str()), 300);
  });
  EXPECT_EQ(ReadBytes(Path("plain.dat")), (std::vector<uint8_t>{0, 0, 255}));
  // 300 & 255 is 44, the number the message names. Key 2 is absent because the mask picture was
  // left out, so key 3 follows key 1 directly and the file has 13 bytes instead of 15.
  EXPECT_EQ(ReadBytes(Path("base.dat")), (std::vector<uint8_t>{0, 0, 0, 300 & 255, 1, 0, 100, 3, 1, 4, 0, 100, 255}));
  EXPECT_NE(errors.find("out of a byte: part count 300 kept as 44"), std::string::npos) << debug << errors;
  EXPECT_NE(errors.find("left out: mask image not found"), std::string::npos);
}

// An element naming a part outside the list is read in full and changes
// nothing (also not the rig cache, object 0); unknown keys read nothing more.
TEST_F(GameFilesRigTest, PartReaderSkipsOutOfRangePartsAndUnknownKeys) {
  Mkdir("data/Doll/T");
  // The cache has to exist before the read: a stray write to object 0 needs an instance to land
  // in, or the last two checks would prove nothing.
  CObjInstance* cache = Instance_Find(int32_t(cvx::Create(0, 0, object::objDollCache)));
  CObjInstance* rig = NewRig(3);
  // Good elements stand between and after the bad ones. Part 0's rate (0x4E20 / 10000 = 2) and
  // part 2's base flag at the very end arrive only if the reader takes the right number of bytes
  // for what it skips; one byte too few or too many would shift the rest.
  WriteBytes("data/Doll/T/chrpart.dat", {0, 0, 0, 9, 2, 3, 0, 0, 0, 0x4E, 0x20, 7, 1, 3, 9, 0, 0, 0x4E, 0x20, 2, 2, 1, 255});
  Run(cvx_Script_readDollPartData, rig, "/data/Doll/T/chrpart.dat");
  EXPECT_EQ(Slot(Part(rig, 0), instance::ParentOffsetRate), 2);
  EXPECT_EQ(Slot(Part(rig, 1), instance::ParentOffsetRate), 1);
  EXPECT_EQ(Slot(Part(rig, 2), instance::IsBaseDoll), 1);
  EXPECT_EQ(Slot(cache, instance::Parent), 0);
  EXPECT_EQ(Slot(cache, instance::ParentOffsetRate), 0);
}

TEST_F(GameFilesRigTest, ScrambledPicturesRoundTrip) {
  Answer({"ok"});
  Mkdir("x");
  std::vector<uint8_t> png = ReadBytes(Content("sprWhite.png"));
  // Without this stop an unreadable picture would let the comparisons below succeed on empty data.
  ASSERT_FALSE(png.empty());
  WriteBytes("x/body.png", png);
  EXPECT_EQ(Num(Run(cvx_Script_crypt_sprite, Path("x/body.png").c_str())), 1);
  // The result lies beside the source under the same name with .spr, and the source stays.
  EXPECT_EQ(ReadBytes(Path("x/body.spr")), Scrambled(png));
  EXPECT_TRUE(FileThere(Path("x/body.png")));
  // The same XOR a second time restores the picture, so one script serves both directions; this
  // variant takes the target name from the caller.
  EXPECT_EQ(Num(Run(cvx_Script_crypt_sprite_with_name, Path("x/body.spr").c_str(), Path("x/back.png").c_str())), 1);
  EXPECT_EQ(ReadBytes(Path("x/back.png")), png);
  // An empty source counts as success and gives an empty target, whereas a missing source returns
  // 0 and must not leave a target behind.
  WriteBytes("x/empty.png", {});
  EXPECT_EQ(Num(Run(cvx_Script_crypt_sprite, Path("x/empty.png").c_str())), 1);
  EXPECT_TRUE(FileThere(Path("x/empty.spr")));
  EXPECT_TRUE(ReadBytes(Path("x/empty.spr")).empty());
  EXPECT_EQ(Num(Run(cvx_Script_crypt_sprite, Path("x/none.png").c_str())), 0);
  EXPECT_FALSE(FileThere(Path("x/none.spr")));
  // Back into resources: the scrambled file through a temporary file, which goes again.
  std::remove(Path("x/body.png").c_str());
  // Both readable copies go first, so that the picture loaded next can come from the scrambled
  // file alone.
  std::remove(Path("x/back.png").c_str());
  Local s = Run(cvx_Script_decrypt_sprite_add, "/x/body.spr", 1, 0, 0, 2, 3);
  EXPECT_GT(Num(s), sprite::sprNemMiniLaser);
  // The width of 8 shows that the picture was really unscrambled and decoded, not just given a
  // number.
  EXPECT_EQ(Num(Call(vxf_sprite_get_width, s)), 8);
  EXPECT_FALSE(FileThere(Path("tmp/_temp_body.spr")));
  EXPECT_GT(Num(Run(cvx_Script_decrypt_background_add, "/x/body.spr", 0, 0)), 0);
  // A missing file still yields a sprite, sprNotFound, and a message with the full path; the
  // background script does the same with bgNotFound.
  EXPECT_EQ(Num(Run(cvx_Script_decrypt_sprite_add, "/x/gone.spr", 1, 0, 0, 0, 0)), sprite::sprNotFound);
  EXPECT_NE(debug.find(Path("x/gone.spr") + "が見つかりませんでした"), std::string::npos) << debug << errors;
  EXPECT_EQ(Num(Run(cvx_Script_decrypt_background_add, "/x/gone.spr", 0, 0)), background::bgNotFound);
}

TEST_F(GameFilesRigTest, ImageListReadsFieldsNamesAndRefusesEscapingNames) {
  Answer({"ok", "ok"});
  Mkdir("data/Doll/I");
  // The first picture is scrambled, the second exists only as .png although the list names it
  // .spr.
  WriteBytes("data/Doll/I/body.spr", Scrambled(ReadBytes(Content("sprWhite.png"))));
  WriteBytes("data/Doll/I/plain.png", ReadBytes(Content("sprBlock.png")));
  // The fields are a leading number, x origin, y origin and name. The name is the rest of the row,
  // so it may hold a comma. The empty row ends the list, which is why /after.spr is not read.
  WriteText("data/Doll/I/image.dat",
            "1,2,-3,/body.spr\r\n1,10.5,0,/plain[a].spr\r\n1,0,0,/../escape.spr\r\n1,0,0,/missing,x.spr\r\n\r\n1,0,0,/after.spr\r\n");
  WriteBytes("data/Doll/I/plain[a].png", ReadBytes(Content("sprBlock.png")));
  CObjInstance* rig = NewHolder();
  Run(cvx_Script_readImageData, rig, "/data/Doll/I");
  const ScriptValue& sprites = cvx::Slot(rig, instance::SpriteData);
  const ScriptValue& names = cvx::Slot(rig, instance::SpriteFileNameData);
  // Four rows count, also the refused and the missing one. They keep their places with
  // sprNotFound, as dropping a row would shift the picture index of each later one.
  ASSERT_EQ(ListSize(sprites), 4);
  Local body = Call(vxf_ds_list_find_value, sprites, 0);
  EXPECT_EQ(Num(Call(vxf_sprite_get_xoffset, body)), 2);
  // Only the digits of an origin are kept: -3 gives 3 here, and 10.5 gives 105 below.
  EXPECT_EQ(Num(Call(vxf_sprite_get_yoffset, body)), 3);
  EXPECT_EQ(Num(Call(vxf_sprite_get_xoffset, Call(vxf_ds_list_find_value, sprites, 1))), 105);
  EXPECT_EQ(Num(Call(vxf_ds_list_find_value, sprites, 2)), sprite::sprNotFound);
  EXPECT_EQ(Num(Call(vxf_ds_list_find_value, sprites, 3)), sprite::sprNotFound);
  EXPECT_EQ(ValueText(Call(vxf_ds_list_find_value, names, 3)), "/missing,x.spr");
  EXPECT_NE(errors.find("refused picture name \"/../escape.spr\""), std::string::npos) << debug << errors;
  // Without image.dat the lists are there, empty, and the message is shown.
  CObjInstance* none = NewHolder();
  Run(cvx_Script_readImageData, none, "/data/Doll/None");
  EXPECT_EQ(ListSize(cvx::Slot(none, instance::SpriteData)), 0);
  EXPECT_EQ(ListSize(cvx::Slot(none, instance::SpriteFileNameData)), 0);
  EXPECT_NE(debug.find("画像情報データがみつかりません。"), std::string::npos);
}

TEST_F(GameFilesRigTest, MotionListAndFilesFillTheArrays) {
  Mkdir("data/Doll/M/sub");
  // The backslash is turned into a slash for the path, and the empty row ends the list, so jump is
  // not opened and the arrays get two motions.
  WriteText("data/Doll/M/motion.dat", "walk\r\nsub\\run\r\n\r\njump\r\n");
  // No element at all: the two keys of walk that are expected below do not come from its base
  // file.
  WriteBytes("data/Doll/M/walk.motbase", {0, 0, 255});
  // [4][0][1] scaleX1 of part 0 at key 1 = 1; [27][0][0] reads its header only;
  // part 9 is outside the list; [2][1][0] angle of part 1 = -10.
  WriteBytes("data/Doll/M/walk.motpart",
             {0, 0, 4, 0, 1, 0x08, 0x63, 27, 0, 0, 0, 9, 0, 0x07, 0xFF, 2, 1, 0, 0x07, 0xF5, 255});
  // A single element: key byte 0 (step), motion key 3, value 0x000A = 10. It stretches the motion
  // to four keys.
  WriteBytes("data/Doll/M/sub/run.motbase", {0, 0, 0, 3, 0x00, 0x0A, 255});
  WriteBytes("data/Doll/M/sub/run.motpart", {0, 0, 255});
  CObjInstance* rig = NewRig(2);
  Run(cvx_Script_readMotionListData, rig, "/data/Doll/M", "motion.dat");
  // This is a progress line, not a fault: it names the path with the slash and the motion number
  // 1.
  EXPECT_NE(errors.find("objDollData:readMotionData(/data/Doll/M/sub/run,1)"), std::string::npos) << debug << errors;
  EXPECT_NE(errors.find("objDollData:done."), std::string::npos);
  const ScriptValue& steps = cvx::Slot(rig, instance::mot_step);
  EXPECT_EQ(Num(Call(vxf_array_height_2d, Local(steps))), 2);
  EXPECT_EQ(Num(Call(vxf_array_length_2d, Local(steps), 0)), 2);
  ASSERT_EQ(Num(Call(vxf_array_length_2d, Local(steps), 1)), 4);
  // Only the last value comes from the file; the keys before it are filled with 0, 1, 0, and the
  // skip of each key with 1.
  const double runSteps[] = {0, 1, 0, 10};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Elem(rig, instance::mot_step, 1, k), runSteps[k]);
    EXPECT_EQ(Elem(rig, instance::mot_skip, 1, k), 1);
  }
  // Two-byte values carry a bias of 2047 so that they can be negative, and scales are x 100
  // besides: 0x0863 = 2147, less 2047 is 100, hence 1. The angle 0x07F5 = 2037 gives -10.
  EXPECT_EQ(Elem(Part(rig, 0), instance::mot_scaleX1, 0, 1), 1);
  EXPECT_EQ(Elem(Part(rig, 0), instance::mot_posx, 0, 0), 0);
  EXPECT_EQ(Elem(Part(rig, 1), instance::mot_angle, 0, 0), -10);
  // The part file of run holds no element, so these are defaults, set for each key up to the
  // highest. The default order is the part's own number.
  EXPECT_EQ(Elem(Part(rig, 1), instance::mot_order, 1, 3), 1);
  EXPECT_DOUBLE_EQ(Elem(Part(rig, 1), instance::mot_ragDollGrav, 1, 3), 0.98);
  // Defaults of one element: motion 2.9, key 5.5, order 7.
  Run(cvx_Script_setDefPartMotionDataValue, Part(rig, 0), 2.9, 5.5, 7);
  EXPECT_EQ(Elem(Part(rig, 0), instance::mot_order, 2, 5), 7);
  EXPECT_EQ(Elem(Part(rig, 0), instance::mot_ragDollLen, 2, 5), 32);
}

// The writer's order, 127 bytes per key and part, and the x100 truncation:
// a scale of 1.239 comes back as 1.23 and a gravity of 0.57 as 0.56 (0.57 x
// 100 is just below 57); a scale of 0.57 survives, as the bias added before
// the truncation rounds 2103.99... up. A second save of what was read is
// the same file.
TEST_F(GameFilesRigTest, MotionWriterRoundTripsAndTruncates) {
  Mkdir("data/Doll/W");
  CObjInstance* rig = NewRig(2);
  for (int k = 0; k < 3; ++k) {
    SetElem(rig, instance::mot_step, 0, k, k * 4);
    SetElem(rig, instance::mot_skip, 0, k, 1);
    // The defaults come before the single values below; run afterwards, they would overwrite them.
    for (int i = 0; i < 2; ++i) Run(cvx_Script_setDefPartMotionDataValue, Part(rig, i), 0, k, i);
  }
  SetElem(Part(rig, 0), instance::mot_posx, 0, 0, -10);
  SetElem(Part(rig, 0), instance::mot_scaleX1, 0, 0, 1.239);
  SetElem(Part(rig, 0), instance::mot_scaleY1, 0, 0, 0.57);
  SetElem(Part(rig, 0), instance::mot_ragDollGrav, 0, 0, 0.57);
  auto save = [&](CObjInstance* data, const std::string& name) {
    CObjInstance* target = NewHolder();
    // WriteMotion reaches the rig through the Data slot of the instance it is handed, not
    // directly, hence a small holder in between.
    cvx::Slot(target, instance::Data) = data->id;
    In(me, [&](CObjInstance** s, CObjInstance** o) {
      // Only the .motbase path is passed; the .motpart file is written beside it under the same
      // base name.
      files::WriteMotion(s, o, cvx::Literal(Path("data/Doll/W/" + name + ".motbase").c_str()), 0,
                         Local(double(target->id)));
    });
  };
  save(rig, "one");
  std::vector<uint8_t> base = ReadBytes(Path("data/Doll/W/one.motbase"));
  // Seven bytes per key: step as 0, key, two bytes, then skip as 1, key, one byte. Three keys give
  // 2 + 3 x 7 + 1 = 24 bytes.
  EXPECT_EQ(base, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 4, 1, 1, 1, 0, 2, 0, 8, 1, 2, 1, 255}));
  std::vector<uint8_t> part = ReadBytes(Path("data/Doll/W/one.motpart"));
  // The 27 elements of one part at one key have a header of three bytes each. Eight of them carry
  // one value byte and 19 carry two: 8 x 4 + 19 x 5 = 127.
  ASSERT_EQ(part.size(), 2u + 3 * 2 * 127 + 1);
  // Part 0, key 0: the value keys in the writer's order, posx -10 as 07 F5.
  std::vector<int> order;
  for (size_t at = 2, n = 0; n < 27; ++n) {
    order.push_back(part[at]);
    EXPECT_EQ(part[at + 1], 0);
    EXPECT_EQ(part[at + 2], 0);
    const int key = part[at];
    // The keys named here are the one-byte values. A wrong width for any of them would put the
    // next read in the middle of an element and spoil the order collected.
    at += 3 + size_t(key == 12 || key == 13 || key == 14 || key == 15 || key == 16 || key == 19 || key == 20 || key == 26 ? 1
                     : 2);
  }
  EXPECT_EQ(order, (std::vector<int>(std::begin(files::kMotionWriteOrder), std::end(files::kMotionWriteOrder))));
  EXPECT_EQ(part[5], 0x07);
  EXPECT_EQ(part[6], 0xF5);
  // The four elements before this one have two-byte values, so 4 x 5 bytes are passed after the
  // two leading ones, then the three header bytes.
  EXPECT_EQ(part[2 + 4 * 5 + 3], 0x08);  // 1.239 x 100 + 2047 truncates to 2170
  EXPECT_EQ(part[2 + 4 * 5 + 4], 0x7A);
  // Read back.
  WriteText("data/Doll/W/motion.dat", "one\r\n");
  CObjInstance* back = NewRig(2);
  Run(cvx_Script_readMotionListData, back, "/data/Doll/W", "motion.dat");
  EXPECT_DOUBLE_EQ(Elem(Part(back, 0), instance::mot_scaleX1, 0, 0), 1.23);
  EXPECT_DOUBLE_EQ(Elem(Part(back, 0), instance::mot_scaleY1, 0, 0), 0.57);
  EXPECT_DOUBLE_EQ(Elem(Part(back, 0), instance::mot_ragDollGrav, 0, 0), 0.56);
  EXPECT_EQ(Elem(Part(back, 0), instance::mot_posx, 0, 0), -10);
  EXPECT_EQ(Elem(back, instance::mot_step, 0, 2), 8);
  save(back, "two");
  // Truncation must cost precision once only: 1.23 x 100 + 2047 is again 2170, so repeated saves
  // do not drift.
  EXPECT_EQ(ReadBytes(Path("data/Doll/W/two.motbase")), base);
  EXPECT_EQ(ReadBytes(Path("data/Doll/W/two.motpart")), part);
}

TEST_F(GameFilesRigTest, TemplatesApplyTheRootsPose) {
  // Parts: 0 base body, 1 below 0, 2 below 1, 3 alone, 4 its own parent.
  CObjInstance* rig = NewRig(5);
  Set(Part(rig, 0), instance::IsBaseDoll, 1);
  Set(Part(rig, 1), instance::Parent, 0);
  Set(Part(rig, 2), instance::Parent, 1);
  Set(Part(rig, 4), instance::Parent, 4);
  for (int i = 0; i < 5; ++i) Run(cvx_Script_setDefPartMotionDataValue, Part(rig, i), 0, 0, i);
  SetElem(rig, instance::mot_step, 0, 0, 0);
  // Part 0 takes no pose itself, but its animInd counts for the parts below it. 5 is beyond the
  // three poses on purpose, to show the wrap.
  SetElem(Part(rig, 0), instance::mot_animInd, 0, 0, 5);
  SetElem(Part(rig, 3), instance::mot_animInd, 0, 0, 1);
  SetElem(Part(rig, 2), instance::mot_isApplyTemplate, 0, 0, 0);
  // A value the pose has to replace; left at its default, the check for 7 would say less about the
  // source of the angle.
  SetElem(Part(rig, 1), instance::mot_angle, 0, 0, 33);
  // The template: 3 poses; pose t of part i has posx 100 t + i and angle 7.
  CObjInstance* tmpl = NewRig(5);
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 5; ++i) {
      Run(cvx_Script_setDefPartMotionDataValue, Part(tmpl, i), t, 0, i);
      SetElem(Part(tmpl, i), instance::mot_posx, t, 0, 100 * t + i);
      SetElem(Part(tmpl, i), instance::mot_angle, t, 0, 7);
    }
  Run(cvx_Script_applyTemplateData, rig->id, tmpl->id);
  // The root is the topmost part below which the pose is looked up. The base body has none, its
  // descendants name it even across several levels, and a part without a parent is its own root.
  EXPECT_EQ(Slot(Part(rig, 0), instance::TemplateRoot), -4);
  EXPECT_EQ(Slot(Part(rig, 1), instance::TemplateRoot), Part(rig, 0)->id);
  EXPECT_EQ(Slot(Part(rig, 2), instance::TemplateRoot), Part(rig, 0)->id);
  EXPECT_EQ(Slot(Part(rig, 3), instance::TemplateRoot), Part(rig, 3)->id);
  EXPECT_EQ(Elem(Part(rig, 0), instance::mot_posx, 0, 0), 0);    // base body: never
  EXPECT_EQ(Elem(Part(rig, 1), instance::mot_posx, 0, 0), 201);  // 5 mod 3 = pose 2
  EXPECT_EQ(Elem(Part(rig, 1), instance::mot_angle, 0, 0), 7);
  EXPECT_EQ(Elem(Part(rig, 2), instance::mot_posx, 0, 0), 0);    // not at this key
  EXPECT_EQ(Elem(Part(rig, 3), instance::mot_posx, 0, 0), 103);  // its own pose 1
  // Without the angle; a template without poses changes nothing.
  SetElem(Part(rig, 1), instance::mot_angle, 0, 0, 33);
  // The last argument decides on the angle: with 0 it stays 33, where the full run above had put
  // 7. The result 1 tells that a pose was applied.
  EXPECT_EQ(Num(Run(cvx_Script_applyTemplateDataImpl, rig->id, tmpl->id, 1, 0, 0, 0)), 1);
  EXPECT_EQ(Elem(Part(rig, 1), instance::mot_angle, 0, 0), 33);
  CObjInstance* empty = NewRig(5);
  EXPECT_EQ(Num(Run(cvx_Script_applyTemplateDataImpl, rig->id, empty->id, 1, 0, 0, 1)), 0);
  // Children of part 0 with and without recursion, and a part its own parent.
  CObjInstance* tree = NewRig(4);
  Set(Part(tree, 1), instance::Parent, 0);
  Set(Part(tree, 3), instance::Parent, 0);
  Set(Part(tree, 2), instance::Parent, 1);
  Local list = Call(vxf_ds_list_create);
  Run(cvx_Script_getChildPartsIndex, list, tree->id, 0, 1);
  // Part 2 comes right after its parent 1 and before 3; a walk level by level would give 1,3,2.
  // Without recursion part 2 is missing.
  EXPECT_EQ(ValueText(Run(cvx_Script_dump_list, list)), "1,2,3,");
  Local flat = Call(vxf_ds_list_create);
  Run(cvx_Script_getChildPartsIndex, flat, tree->id, 0, 0);
  EXPECT_EQ(ValueText(Run(cvx_Script_dump_list, flat)), "1,3,");
  Local self = Call(vxf_ds_list_create);
  Run(cvx_Script_getChildPartsIndex, self, rig->id, 4, 1);
  // Part 4 is found as its own child once and not followed again; following it would recurse
  // without end.
  EXPECT_EQ(ValueText(Run(cvx_Script_dump_list, self)), "4,");
}

// A rig folder: a missing or escaping name gives noone; a folder without an
// image list still loads its parts and motions.
TEST_F(GameFilesRigTest, RigFolderLoadsInOrder) {
  Answer({"ok"});
  EXPECT_EQ(Num(Run(cvx_Script_createDollData, "Nobody")), -4);
  // A name without a folder is refused silently, unlike the missing image list further down.
  EXPECT_EQ(debug.find("がみつかりません"), std::string::npos);
  Mkdir("data/Doll/R");
  // data/R is made so that "../R" leads to a real folder: the -4 then comes from the check of the
  // name and not from a missing folder.
  Mkdir("data/R");
  EXPECT_EQ(Num(Run(cvx_Script_createDollData, "../R")), -4);
  EXPECT_NE(errors.find("rig \"../R\", file \"/data/Doll/../R\": not one plain folder name"), std::string::npos)
      << debug << errors;
  WriteBytes("data/Doll/R/chrbase.dat", {0, 0, 0, 2, 255});
  WriteBytes("data/Doll/R/chrpart.dat", {0, 0, 2, 0, 1, 0, 1, 0, 255});
  WriteText("data/Doll/R/motion.dat", "idle\r\n");
  // Step 5 at key 2 makes the motion three keys long, which gives the template more than one key
  // to fill.
  WriteBytes("data/Doll/R/idle.motbase", {0, 0, 0, 2, 0, 5, 255});
  WriteBytes("data/Doll/R/idle.motpart", {0, 0, 255});
  // A template of one pose: part 1 at x 50.
  WriteText("data/Doll/R/template.dat", "pose0\r\n");
  WriteBytes("data/Doll/R/pose0.motbase", {0, 0, 255});
  // Key 0 (posx), part 1, motion key 0, value 0x0831 = 2097, less the bias 2047 = 50.
  WriteBytes("data/Doll/R/pose0.motpart", {0, 0, 0, 1, 0, 0x08, 0x31, 255});
  // Counted before the load: afterwards the rig and its two parts may remain, three in all, and
  // any template holder left over would raise the number.
  const size_t holders = Instances(object::objDollData).size();
  Local id = Run(cvx_Script_createDollData, "R");
  CObjInstance* rig = Instance_Find(int32_t(Num(id)));
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(ValueText(cvx::Slot(rig, instance::DollName)), "R");
  EXPECT_EQ(ValueText(cvx::Slot(rig, instance::DollDirectory)), folder + "/data/Doll/R");
  EXPECT_EQ(Slot(rig, instance::PartsNum), 2);
  EXPECT_EQ(Slot(Part(rig, 1), instance::Parent), 0);
  EXPECT_EQ(ListSize(cvx::Slot(rig, instance::SpriteData)), 0);
  EXPECT_EQ(Num(Call(vxf_array_length_2d, Local(cvx::Slot(rig, instance::mot_step)), 0)), 3);
  EXPECT_EQ(Elem(Part(rig, 1), instance::mot_order, 0, 2), 1);
  // The template's pose on part 1 at every key; the template's holders are gone.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Elem(Part(rig, 1), instance::mot_posx, 0, k), 50) << k;
  EXPECT_EQ(Elem(Part(rig, 0), instance::mot_posx, 0, 0), 0);
  EXPECT_EQ(Instances(object::objDollData).size(), holders + 3);
  EXPECT_NE(errors.find("objDollData:createDollData(R)"), std::string::npos);
  EXPECT_NE(debug.find("画像情報データがみつかりません。"), std::string::npos);
}

// The rig editor's saves: nothing without an editor, nothing for a
// cancelled dialog, the files beside the chosen name otherwise.
TEST_F(GameFilesRigTest, EditorSavesWriteBesideTheChosenName) {
  EXPECT_EQ(Num(Run(cvx_Script_saveDollData)), 0);
  EXPECT_EQ(Num(Run(cvx_Script_saveMotionData)), 0);
  Mkdir("out");
  // The editor's own prompts for its rigs come first, answered empty.
  Answer({"", "", "<cancel>", Path("out/chrbase.dat"), Path("out/walk.motbase")});
  CObjInstance* rig = NewRig(2);
  Set(rig, instance::HPMax, 100);
  Set(rig, instance::DollScale, 1);
  Set(Part(rig, 1), instance::Parent, 0);
  for (int k = 0; k < 2; ++k) {
    SetElem(rig, instance::mot_step, 0, k, k);
    SetElem(rig, instance::mot_skip, 0, k, 1);
    for (int i = 0; i < 2; ++i) Run(cvx_Script_setDefPartMotionDataValue, Part(rig, i), 0, k, i);
  }
  CObjInstance* doll = NewHolder();
  // The saves find the rig in three steps: the editor's EditTarget leads to doll, and doll's Data
  // to the rig.
  cvx::Slot(doll, instance::Data) = rig->id;
  CObjInstance* editor = Instance_Find(int32_t(cvx::Create(0, 0, object::objDollEditor)));
  cvx::Slot(editor, instance::EditTarget) = doll->id;
  cvx::Slot(editor, instance::EditTargetIndex) = 0;
  // EditMotNum is kept per edit target; entry 0 goes with EditTargetIndex 0 and selects motion 0
  // for the save.
  cvx::Elem(cvx::Slot(editor, instance::EditMotNum), 0) = 0;
  EXPECT_EQ(Num(Run(cvx_Script_saveDollData, editor)), 0);  // cancelled
  EXPECT_FALSE(FileThere(Path("out/chrbase.dat")));
  EXPECT_EQ(Num(Run(cvx_Script_saveDollData, editor)), 1);
  // The chosen name is that of the base file, and chrpart.dat and image.dat follow in its folder.
  // Part 1's parent 0 is the only value that is no default.
  EXPECT_EQ(ReadBytes(Path("out/chrpart.dat")), (std::vector<uint8_t>{0, 0, 0, 1, 0, 255}));
  EXPECT_EQ(ReadBytes(Path("out/chrbase.dat")).size(), 13u);
  EXPECT_TRUE(FileThere(Path("out/image.dat")));
  EXPECT_EQ(Num(Run(cvx_Script_saveMotionData, editor)), 1);
  // Two keys of seven bytes each make 17; the part file has 2 keys x 2 parts x 127 bytes plus
  // three, 511.
  EXPECT_EQ(ReadBytes(Path("out/walk.motbase")).size(), 2u + 2 * 7 + 1);
  EXPECT_EQ(ReadBytes(Path("out/walk.motpart")).size(), 2u + 2 * 2 * 127 + 1);
}

}  // namespace
