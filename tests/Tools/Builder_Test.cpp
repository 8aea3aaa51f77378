// The builder: texture packing, the JSON description, the slot header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "Builder/Builder_Image.h"
#include "Builder/Builder_Json.h"
#include "Builder/Builder_Names.h"
#include "Code/Code_Constant.h"
#include "Data/Data_ChunkCheck.h"
#include "Data/Data_ChunkFormat.h"

using namespace datafile;

namespace {

// One image's entry in the data file, as eleven 16-bit numbers. The tests use 0 and 1 as its place
// on the page, 2 and 3 as its size there, 8 as its bounding width and 10 as the page number.
struct PageEntry {
  int16_t v[11];
};

// Copies the entry out rather than pointing into the bytes, so the offset needs no alignment; it
// must leave room for 22 bytes.
PageEntry EntryAt(const std::vector<uint8_t>& b, uint32_t off) {
  PageEntry e;
  std::memcpy(e.v, &b[off], sizeof e.v);
  return e;
}

TEST(Builder, PacksEveryImageOntoPagesWithoutOverlap) {
  vxbuilder::GameDef g;
  g.pageSize = 64;  // small pages: several are needed, one image gets its own
  std::vector<vxbuilder::Image> images;
  // The sizes include one that fills a whole page (64 by 64), one wider than a page (80 by 20) and
  // a single pixel.
  int sizes[][2] = {{10, 10}, {30, 5}, {64, 64}, {80, 20}, {7, 33}, {1, 1}, {20, 40}, {33, 7}, {16, 16}};
  for (int i = 0; i < int(std::size(sizes)); i++) {
    vxbuilder::BackgroundDef bg;
    bg.name = "bg" + std::to_string(i);
    // Each image gets a red value of its own, i * 20 + 10, so a pixel on a page tells whose it is:
    // image 3 is 70, and the last, image 8, is 170, still within a byte.
    bg.image = vxbuilder::Image::Blank(sizes[i][0], sizes[i][1], 0xFF000000u | uint32_t(i * 20 + 10));
    g.backgrounds.push_back(bg);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  DataImage img;
  ASSERT_TRUE(img.Open(bytes.data(), bytes.size(), &error) && DataCheck_All(img, &error)) << error;

  const DataChunk* tx = img.Find(TAG_TXTR);
  // A chunk's body starts with a count, followed by that many 4-byte offsets. Page p's offset is
  // therefore at body + 4 + 4 * p, and backgrounds are looked up the same way below.
  std::vector<vxbuilder::Image> pages(img.U32(tx->body));
  for (size_t p = 0; p < pages.size(); p++) {
    uint32_t e = img.U32(tx->body + 4 + 4 * uint32_t(p));
    ASSERT_TRUE(vxbuilder::Image_DecodePng(&bytes[img.U32(e + TXTR_DATA)], img.U32(e + TXTR_SIZE), &pages[p], &error));
  }
  // The 64 by 64 image leaves no room on its page and the 80 by 20 one does not fit a normal page,
  // so the other seven need at least a third.
  EXPECT_GE(pages.size(), 3u);
  std::set<std::tuple<int, int, int>> used;  // page, x, y of every pixel
  for (size_t i = 0; i < std::size(sizes); i++) {
    uint32_t bg = img.U32(img.Find(TAG_BGND)->body + 4 + 4 * uint32_t(i));
    PageEntry e = EntryAt(bytes, img.U32(bg + BGND_TPAGE));
    EXPECT_EQ(e.v[2], sizes[i][0]);
    EXPECT_EQ(e.v[3], sizes[i][1]);
    EXPECT_EQ(e.v[8], sizes[i][0]);  // bounding size
    const vxbuilder::Image& page = pages[size_t(e.v[10])];
    // These bounds are ASSERTs because the loop below indexes the page's pixels with them.
    ASSERT_LE(e.v[0] + e.v[2], page.width);
    ASSERT_LE(e.v[1] + e.v[3], page.height);
    for (int y = 0; y < e.v[3]; y++)
      for (int x = 0; x < e.v[2]; x++) {
        // insert reports false when the pixel is already in the set, which means that an earlier
        // image covers it.
        EXPECT_TRUE(used.insert({e.v[10], e.v[0] + x, e.v[1] + y}).second) << "overlap at image " << i;
        // Pixels are four bytes each, row after row, with red first. On a page 64 wide, the pixel
        // at x 3, y 2 starts at byte (2 * 64 + 3) * 4 = 524.
        EXPECT_EQ(page.rgba[(size_t(e.v[1] + y) * page.width + e.v[0] + x) * 4], uint8_t(i * 20 + 10));
      }
  }
}

// A picture that a repeated texture wraps in ("ownPage") has a page of its
// own, exactly its size; the rest still share.
TEST(Builder, AnOwnPageHoldsOnlyItsPicture) {
  const vxbuilder::Image small = vxbuilder::Image::Blank(8, 8), own = vxbuilder::Image::Blank(32, 32);
  // The small picture stands on both sides of the one with its own page, so its two places must
  // share a page although they are not neighbours in the list.
  const std::vector<const vxbuilder::Image*> images = {&small, &own, &small};
  const std::vector<bool> ownPage = {false, true, false};
  std::vector<vxbuilder::PackedRect> places;
  // 256 is the page size and 2 the padding. The places come back in the order of the images,
  // whatever order they were packed in.
  const std::vector<vxbuilder::Image> pages = vxbuilder::Image_Pack(images, 256, 2, &places, &ownPage);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(places[0].page, places[2].page);
  EXPECT_NE(places[1].page, places[0].page);
  EXPECT_EQ(pages[size_t(places[1].page)].width, 32);
  EXPECT_EQ(pages[size_t(places[1].page)].height, 32);
  // The same three images fit on one page, so the second page above comes from the flag and not
  // from lack of room.
  EXPECT_EQ(vxbuilder::Image_Pack(images, 256, 2, &places).size(), 1u) << "without the flag one page";
}

// A group's images go on pages of their own, packed closely with padding
// around each, so that no filtered edge reads the page's far side; the
// default group's images stay where they are without groups.
TEST(Builder, AGroupHasItsOwnSmallPagesAndTheRestStayPut) {
  const vxbuilder::Image wide = vxbuilder::Image::Blank(200, 40, 0xFF0000FFu),
                         tall = vxbuilder::Image::Blank(30, 120, 0xFF00FF00u),
                         small = vxbuilder::Image::Blank(14, 14, 0xFFFF0000u),
                         exact = vxbuilder::Image::Blank(60, 28, 0xFFFFFFFFu);
  // Images of the two groups are mixed in the list, so a place has to be matched to its group by
  // index and not by order.
  const std::vector<const vxbuilder::Image*> images = {&wide, &small, &tall, &exact, &small, &wide};
  const std::vector<int> group = {0, 1, 0, 1, 1, 0};
  std::vector<vxbuilder::PackedRect> alone, grouped;
  // The layout without groups is the reference: the default group's images must keep exactly these
  // places.
  vxbuilder::Image_Pack(images, 512, 2, &alone);
  const std::vector<vxbuilder::Image> pages = vxbuilder::Image_Pack(images, 512, 2, &grouped, nullptr, &group);
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < images.size(); i++) {
    const vxbuilder::PackedRect& at = grouped[i];
    // With one page per group here, the page number equals the group number.
    EXPECT_EQ(at.page, group[i]) << i;  // the default group's page first
    if (group[i] == 0) {
      EXPECT_EQ(at.x, alone[i].x) << i;
      EXPECT_EQ(at.y, alone[i].y) << i;
      continue;
    }
    const vxbuilder::Image& page = pages[size_t(at.page)];
    // The padding of 2 is checked on all four sides: at least 2 before the image here, and 2 left
    // over after its far edge below.
    EXPECT_GE(at.x, 2) << i;
    EXPECT_GE(at.y, 2) << i;
    EXPECT_LE(at.x + images[i]->width + 2, page.width) << i;
    EXPECT_LE(at.y + images[i]->height + 2, page.height) << i;
    // Each image is a single colour, so its first pixel stands for all of them.
    for (int y = 0; y < images[i]->height; y++)
      for (int x = 0; x < images[i]->width; x++)
        ASSERT_EQ(std::memcmp(&page.rgba[(size_t(at.y + y) * page.width + at.x + x) * 4], &images[i]->rgba[0], 4), 0)
            << i;
  }
  // Closely packed: the group's page is far smaller than a whole one.
  EXPECT_LE(pages[1].width * pages[1].height, 128 * 64);
  // The default group's page holds nothing where the group's images were.
  const vxbuilder::PackedRect& hole = alone[3];
  // Image 3 belongs to group 1, so its place in the ungrouped layout must now be empty. The + 3
  // picks the alpha byte, which is 0 where nothing was drawn.
  EXPECT_EQ(pages[0].rgba[(size_t(hole.y) * pages[0].width + hole.x) * 4 + 3], 0);
}

TEST(Builder, ReadsTheJsonDescription) {
  // Names are used before and across sections: objKid names its parent, the rooms name objects,
  // and roomOrder lists the rooms in another order than they are defined.
  const char* json = R"({
    "header": {"name": "g", "displayName": "G", "flags": ["roamingSaves"], "steamAppId": 77},
    "options": {"flags": ["newAudio", "variableRead"], "values": {"VersionMajor": "2"}},
    "globals": ["score"], "instanceVariables": ["hp", "mp"],
    "objects": [
      {"name": "objBase", "events": [{"type": "Other", "number": 10, "source": "a = 1;"}]},
      {"name": "objKid", "parent": "objBase", "depth": 5, "solid": true,
       "events": [{"type": "KeyPress", "number": 32}, {"type": "Create"}]}
    ],
    "scripts": [{"name": "scrA"}, {"name": "scrB", "source": "return 1;"}],
    "rooms": [{"name": "rmA", "creationCode": true,
               "instances": [{"x": 1, "y": 2, "object": "objKid", "creationCode": true}]},
              {"name": "rmB"}],
    "roomOrder": ["rmB", "rmA"]
  })";
  vxbuilder::GameDef g;
  std::vector<std::string> inputs;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_ReadJsonText(json, "", &g, &inputs, &error)) << error;
  EXPECT_EQ(g.header.optionFlags, OPTION_ROAMING_SAVES);
  EXPECT_EQ(g.options.flags, OPTN_FLAG_NEW_AUDIO | OPTN_FLAG_VARIABLE_READ);
  ASSERT_EQ(g.objects.size(), 2u);
  // The parent's name has become its index: objBase is object 0.
  EXPECT_EQ(g.objects[1]->parent, 0);
  EXPECT_EQ(g.objects[1]->flags & OBJECT_FLAG_SOLID, OBJECT_FLAG_SOLID);
  std::vector<std::string> names;
  // A star marks code that carries its source, so that one list checks names, order and source
  // together.
  for (const auto& c : g.code) names.push_back(c->name + (c->source ? "*" : ""));
  // Code is numbered scripts first, then object events, then rooms, although the description puts
  // the objects before the scripts. An event without a number gets 0, as in
  // Object_objKid_Create_0.
  std::vector<std::string> expect = {"Script_scrA",        "Script_scrB*",           "Object_objBase_Other_10*",
                                     "Object_objKid_KeyPress_32", "Object_objKid_Create_0", "Room_rmA_Create",
                                     "RoomCC_rmA_0_Create"};
  EXPECT_EQ(names, expect);
  // The order holds room indexes: rmB is room 1 and comes first, rmA is room 0.
  EXPECT_EQ(g.header.roomOrder, (std::vector<int32_t>{1, 0}));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  DataImage img;
  EXPECT_TRUE(img.Open(bytes.data(), bytes.size(), &error) && DataCheck_All(img, &error)) << error;

  std::string header;
  ASSERT_TRUE(vxbuilder::Builder_NamesHeader(g, {}, &header, &error)) << error;
  // A variable's slot is its position in the description's list, counted separately for globals
  // and instance variables: score is global 0, mp is instance 1.
  EXPECT_NE(header.find("namespace global {\nconstexpr int32_t score = 0;\n}"), std::string::npos) << header;
  EXPECT_NE(header.find("constexpr int32_t mp = 1;"), std::string::npos) << header;
  EXPECT_NE(header.find("InstanceSlotCount = 2;"), std::string::npos) << header;
  // The table ends in nullptr, one entry more than InstanceSlotCount says.
  EXPECT_NE(header.find("InstanceSlotNames[] = {\"hp\", \"mp\", nullptr}"), std::string::npos) << header;
  EXPECT_NE(header.find("namespace object {\nconstexpr int32_t objBase = 0;\nconstexpr int32_t objKid = 1;\n}"),
            std::string::npos)
      << header;
  // The constant is the room's index and not its turn in the room order, where rmB is first.
  EXPECT_NE(header.find("constexpr int32_t rmB = 1;"), std::string::npos) << header;
  // Only the script without source is compiled ahead of time.
  EXPECT_NE(header.find("ScriptValue* cvx_Script_scrA("), std::string::npos) << header;
  EXPECT_EQ(header.find("cvx_Script_scrB"), std::string::npos) << header;
}

TEST(Builder, RefusesBadDescriptions) {
  // Each case pairs a description with a piece of the message it must give, so that a refusal for
  // some other reason still fails the test.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"objects\": [", "not valid JSON"},
      {R"({"objects": [{"name": "o", "parent": "nobody"}]})", "names nothing called nobody"},
      {R"({"objects": [{"name": "o", "events": [{"type": "Jump"}]}]})", "unknown event type Jump"},
      {R"({"rooms": [{"name": "r"}], "roomOrder": ["x"]})", "no room called x"},
      {R"({"sprites": [{"name": "s", "frames": ["missing.png"]}]})", "missing.png"},
      {R"({"header": {"flags": ["fast"]}})", "unknown flag fast"},
      // a resource that does not land where the description fixes it
      {R"({"objects": [{"name": "a"}, {"name": "objCamera", "index": 25}]})",
       "objCamera must be object 25 but is object 1"},
      {R"({"rooms": [{"name": "rmStageEditor", "index": 4}]})", "rmStageEditor must be room 4 but is room 0"},
      {R"({"scripts": [{"name": "s", "index": "one"}]})", "script s: \"index\" is not a number"},
      // the runner reads a game's files beside it, never out of the data file
      {R"({"includedFiles": [{"name": "notes.txt", "file": "notes.txt"}]})",
       "includedFiles: the runner reads no files from the data file; put notes.txt beside the data file"},
      // the EXTN chunk has no place for a file's constants
      {R"({"extensions": [{"name": "P", "files": [{"file": "a.dll", "constants": {"K": "1"}}]}]})",
       "extension P, file a.dll: an extension file carries no constants"},
  };
  // Every case gets a fresh game and error, and a folder that does not exist, so the frame file in
  // the sprite case cannot be found.
  for (const Case& c : cases) {
    vxbuilder::GameDef g;
    std::vector<std::string> inputs;
    std::string error;
    EXPECT_FALSE(vxbuilder::Builder_ReadJsonText(c.json, "/nonexistent/", &g, &inputs, &error)) << c.json;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.json << ": " << error;
  }
  // This game is built directly and not from JSON, so it is Builder_Write that must refuse the
  // sprite whose frames are 4 by 4 and 5 by 4.
  vxbuilder::GameDef g;
  vxbuilder::SpriteDef s;
  s.name = "s";
  s.frames = {vxbuilder::Image::Blank(4, 4), vxbuilder::Image::Blank(5, 4)};
  g.sprites.push_back(s);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(vxbuilder::Builder_Write(g, &bytes, &error));
  EXPECT_NE(error.find("frames differ in size"), std::string::npos) << error;
}

// ---- generated names ----------------------------------------------------------

vxbuilder::GameDef NamesGame(const char* json) {
  vxbuilder::GameDef g;
  std::vector<std::string> inputs;
  std::string error;
  // EXPECT and not ASSERT, as ASSERT can only be used in a function that returns nothing. After a
  // failure the caller still gets the game, as far as it was read.
  EXPECT_TRUE(vxbuilder::Builder_ReadJsonText(json, "/nonexistent/", &g, &inputs, &error)) << error;
  return g;
}

TEST(BuilderNames, PinsConstantsAndSlotScopes) {
  // The constants cover the forms a value can take: a negative number, one with spaces around it,
  // hexadecimal as $1F or 0x10, a truth value, a quoted text, and an expression.
  vxbuilder::GameDef g = NamesGame(R"({
    "options": {"constants": {"NULL": "-99999", "HALF": " 0.5 ", "MASK": "$1F", "HEX": "0x10", "ON": "true",
                              "TITLE": "'say \"hi\"'", "SUM": "HALF + 1"}},
    "globals": ["hp", "score"], "instanceVariables": ["hp"],
    "objects": [{"name": "objA", "index": 0}, {"name": "objCamera", "index": 1}],
    "rooms": [{"name": "rmA"}, {"name": "rmStageEditor", "index": 1}]
  })");
  std::string header, error;
  vxbuilder::NamesOptions options;
  options.ns = "mygame";
  ASSERT_TRUE(vxbuilder::Builder_NamesHeader(g, options, &header, &error)) << error;
  // $1F becomes 1 * 16 + 15 = 31. A text loses its outer quotes and gets its inner ones escaped
  // for C++. HALF + 1 is not worked out, so it leaves just a comment. The c_ in front lets a
  // constant be called NULL, and hp can be both a global and an instance variable because each
  // kind has its own namespace.
  const char* expected[] = {
      "namespace mygame {",
      "static_assert(object::objCamera == 1, \"objCamera must be object 1\");",
      "static_assert(room::rmStageEditor == 1, \"rmStageEditor must be room 1\");",
      "constexpr double c_NULL = -99999;",
      "constexpr double c_HALF = 0.5;",
      "constexpr double c_MASK = 31.0;",
      "constexpr double c_HEX = 16.0;",
      "constexpr double c_ON = 1.0;",
      "constexpr const char* c_TITLE = \"say \\\"hi\\\"\";",
      "// c_SUM: not a number or a text",
      "namespace global {\nconstexpr int32_t hp = 0;\nconstexpr int32_t score = 1;\n}",
      "namespace instance {\nconstexpr int32_t hp = 0;\n}",
      "#include \"Game_Builtins.h\"",
  };
  for (const char* e : expected) EXPECT_NE(header.find(e), std::string::npos) << e << "\n" << header;
  EXPECT_EQ(header.find("static_assert(room::rmA"), std::string::npos);  // no index given, none asserted
}

// The JSON reader accepts all of these descriptions, as NamesGame checks; it is the header that
// cannot be generated, because the names would not compile as C++.
TEST(BuilderNames, RefusesNamesThatAreNotCppNames) {
  // As above, the expected text is a part of the message, which names both the kind of thing and
  // the name at fault.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"objects": [{"name": "obj Player"}]})", "object \"obj Player\" is not a C++ name"},
      {R"({"sprites": [{"name": "class"}]})", "sprite \"class\" is a C++ keyword"},
      {R"({"sounds": [{"name": "NULL"}]})", "sound \"NULL\" is a C++ keyword or standard macro"},
      {R"({"paths": [{"name": "p"}, {"name": "p"}]})", "two of the paths are called p"},
      {R"({"globals": ["a", "a"]})", "two global variables are called a"},
      {R"({"instanceVariables": ["9lives"]})", "instance variable \"9lives\" is not a C++ name"},
      {R"({"options": {"constants": {"a-b": "1"}}})", "constant \"a-b\" is not a C++ name"},
  };
  for (const Case& c : cases) {
    vxbuilder::GameDef g = NamesGame(c.json);
    std::string header, error;
    EXPECT_FALSE(vxbuilder::Builder_NamesHeader(g, {}, &header, &error)) << c.json;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.json << ": " << error;
  }
}

TEST(BuilderNames, TheBuiltinsRecordsAreDefinedOnce) {
  std::vector<std::string> functions, variables;
  vxbuilder::Builder_RuntimeNames(&functions, &variables);
  EXPECT_NE(std::find(functions.begin(), functions.end(), "max"), functions.end());
  EXPECT_NE(std::find(variables.begin(), variables.end(), "x"), variables.end());
  // A set drops repeats, so equal sizes mean no function is listed twice. A repeat would define
  // the same vxf_ record twice in the generated source.
  EXPECT_EQ(std::set<std::string>(functions.begin(), functions.end()).size(), functions.size());
  std::string header, source;
  // The functions come first, then the variables, each in the order given. The prefixes vxf_ and
  // vxv_ keep a function and a variable of the same name apart.
  vxbuilder::Builder_BuiltinNames({"max", "min"}, {"x"}, "B.h", &header, &source);
  EXPECT_NE(header.find("extern LinkName vxf_max;\nextern LinkName vxf_min;\nextern LinkName vxv_x;\n"),
            std::string::npos)
      << header;
  EXPECT_NE(header.find("LinkTable& Game_BuiltinNames();"), std::string::npos);
  EXPECT_NE(source.find("#include \"B.h\""), std::string::npos);
  // A function's record and a variable's differ in the third field: 0 here, LINK_BUILTIN_VARIABLE
  // below. The header only declares the records, so including it in several places defines nothing
  // twice.
  EXPECT_NE(source.find("LinkName vxf_min{\"min\", -1, 0, nullptr};"), std::string::npos) << source;
  EXPECT_NE(source.find("LinkName vxv_x{\"x\", -1, LINK_BUILTIN_VARIABLE, nullptr};"), std::string::npos) << source;
}

// The runner's constants reach compiled code as vxc_ names with the values a
// script sees: a name defined twice keeps the value the runner's look-up
// finds, and a name that is a C++ keyword is left out.
TEST(BuilderNames, TheRuntimeConstantsAreTheValuesScriptsSee) {
  std::vector<std::string> functions, variables;
  vxbuilder::RuntimeConstants constants;
  // The constants are an optional third result; the test above leaves them out.
  vxbuilder::Builder_RuntimeNames(&functions, &variables, &constants);
  std::set<std::string> seen;
  for (const auto& [name, value] : constants) {
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    double runner = 0;
    // The value to compare with comes from the runner's own look-up, so the builder's list cannot
    // drift from what a script gets. ASSERT stops before an unfound name is compared with 0.
    ASSERT_TRUE(Code_Constant_Find(name.c_str(), &runner)) << name;
    EXPECT_EQ(value, runner) << name;
  }
  for (const char* name : {"vk_home", "vk_pagedown", "mb_left", "c_white", "bm_add", "ds_type_grid", "noone"})
    EXPECT_TRUE(seen.count(name)) << name;
  EXPECT_FALSE(seen.count("true"));
  std::string header, source;
  // The values must read back as the same double: 36 is written without decimals, while pi keeps
  // 17 significant digits.
  vxbuilder::Builder_BuiltinNames({}, {}, "B.h", &header, &source, {{"vk_home", 36}, {"pi", 3.1415927410125732}});
  EXPECT_NE(header.find("constexpr double vxc_vk_home = 36;\nconstexpr double vxc_pi = 3.1415927410125732;\n"),
            std::string::npos)
      << header;
}

}  // namespace

// Empty slots, numbered frame files found among generated files, and a
// font's extra characters from a text file.
TEST(Builder, ReadsEmptySlotsFramePatternsAssetsAndExtraCharacters) {
  // mkdtemp writes the final name over the X's, so this has to be an array that can be changed and
  // not a pointer to a literal.
  char dir[] = "/tmp/vx_builder_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string root = dir;
  // The description's folder and the one for generated files are separate, so the test shows which
  // of them each file is looked for in.
  ASSERT_EQ(std::system(("mkdir -p " + root + "/desc " + root + "/assets/pictures").c_str()), 0);
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(vxbuilder::Image_EncodePng(vxbuilder::Image::Blank(3, 2, 0xFF0000FFu), &png, &error)) << error;
  // Writes spr_0.png to spr_2.png: the %d in the description's pattern counts from 0 up to
  // frameCount - 1.
  for (int f = 0; f < 3; f++)
    std::ofstream(root + "/assets/pictures/spr_" + std::to_string(f) + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // In UTF-8, C3 A9 is character 0xE9 and E2 86 92 is 0x2192, the two codes looked for among the
  // glyphs below.
  std::ofstream(root + "/desc/chars.txt") << "\xC3\xA9\n\xE2\x86\x92";  // é and →
  const char* json = R"({
    "sprites": [null, {"name": "spr", "frames": "pictures/spr_%d.png", "frameCount": 3}],
    "objects": [{"name": "a"}, null, {"name": "c", "parent": "a", "sprite": "spr"}],
    "fonts": [{"name": "f", "size": 10, "last": 65, "characters": "chars.txt"}]
  })";
  vxbuilder::GameDef g;
  std::vector<std::string> inputs;
  // The character file is found in the description's folder, and the frames in the extra folder
  // given last.
  ASSERT_TRUE(vxbuilder::Builder_ReadJsonText(json, root + "/desc", &g, &inputs, &error, root + "/assets")) << error;
  // A null entry keeps its place, so "c" stays object 2 and "spr" is sprite 1. Closing the gap
  // would shift the index of whatever follows.
  ASSERT_EQ(g.objects.size(), 3u);
  EXPECT_FALSE(g.objects[1].has_value());
  EXPECT_EQ(g.objects[2]->parent, 0);
  EXPECT_EQ(g.objects[2]->sprite, 1);
  ASSERT_EQ(g.sprites.size(), 2u);
  EXPECT_FALSE(g.sprites[0].has_value());
  EXPECT_EQ(g.sprites[1]->frames.size(), 3u);
  std::vector<uint16_t> codes;
  for (const auto& glyph : g.fonts[0]->glyphs) codes.push_back(glyph.character);
  EXPECT_TRUE(std::count(codes.begin(), codes.end(), 0xE9) == 1);
  EXPECT_TRUE(std::count(codes.begin(), codes.end(), 0x2192) == 1);
  // The font's "last" is 65, the code of A, and it is included: A has a glyph and B, 66, has none.
  EXPECT_TRUE(std::count(codes.begin(), codes.end(), 'A') == 1);
  EXPECT_TRUE(std::count(codes.begin(), codes.end(), 'B') == 0);
  // The extra characters are merged in by code and not just added in the order of the file.
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  DataImage img;
  EXPECT_TRUE(img.Open(bytes.data(), bytes.size(), &error) && DataCheck_All(img, &error)) << error;

  // A pattern without "%d" and a character file that is not UTF-8 are refused.
  std::ofstream(root + "/desc/bad.txt") << "\xE2\x86";
  // The text just written is the first two bytes of a three-byte character, so it breaks off in
  // the middle.
  for (const char* bad : {R"({"sprites": [{"name": "s", "frames": "pictures/spr.png", "frameCount": 2}]})",
                          R"({"fonts": [{"name": "f", "characters": "bad.txt"}]})"}) {
    vxbuilder::GameDef b;
    error.clear();
    EXPECT_FALSE(vxbuilder::Builder_ReadJsonText(bad, root + "/desc", &b, &inputs, &error, root + "/assets")) << bad;
    EXPECT_FALSE(error.empty());
  }
  // The folder goes last, because the refused descriptions above are still read against it.
  std::system(("rm -rf " + root).c_str());
}
