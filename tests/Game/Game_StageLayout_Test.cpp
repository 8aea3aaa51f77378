// The game's own stage as a player meets it, entered through the title
// with injected keys: no solid block stands where the stage's drawn tiles
// show air, over the whole stage; and a jump or a double jump from
// anywhere a character can stand keeps the character in view and clear of
// the hit-point panel; a beast knocked against a wall's side does not stay
// in the air beside it; and a beast killed at the edge of the camera's
// active region takes all its parts with it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "Files/Files_Format.h"
#include "Graphics/Graphics_DrawCapture.h"
#include "Game/Game_TitleStart.h"
#include "Game_Names.h"
#include "Image/Image_File.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace cvx;
using namespace game;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

// A stage picture as the content tool wrote it: unscrambled, its alpha.
Picture ReadPicture(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  for (char& c : bytes) c = char(uint8_t(c) ^ files::kScrambleKey);
  Picture p;
  if (uint8_t* px = PNG_Load(bytes.data(), bytes.size(), &p.w, &p.h)) {
    for (size_t i = 0; i < size_t(p.w) * size_t(p.h); ++i) p.alpha.push_back(px[i * 4 + 3]);
    PNG_Free(px);
  }
  return p;
}

class StageLayoutTest : public GameTitleStartTest {
 protected:
  // The title passed with a key, the character question answered; true
  // once the play room runs with the player's rig.
  bool EnterStage(const char* answer = "yes") {
    if (!StartOnTitle("", true, answer, 3)) return false;
    KeyDown(13);
    Step();
    KeyUp(13);
    for (int i = 0; i < 5 && Run_RoomIndex != room::rmStageMain; ++i) Step();
    player = Instance_Find(ToInt(cvx::Global(global::PlayerDoll)));
    return Run_RoomIndex == room::rmStageMain && player && Step(2);
  }
  static double V(CObjInstance* i, int32_t var) { return Num(Var(i, var)); }
  void Travel(double x, double y) { GameTitleStartTest::Travel(player, x, y); }
  std::vector<CObjInstance*> Parts() { return Parts(player); }
  std::vector<CObjInstance*> Parts(CObjInstance* rig) {
    std::vector<CObjInstance*> parts;
    CObjInstance** me = &rig;
    const Local list = Slot(rig, instance::PartsList);
    for (double i = 0; i < Num(Builtin(me, me, vxf_ds_list_size, list)); ++i)
      if (CObjInstance* p = Instance_Find(ToInt(Builtin(me, me, vxf_ds_list_find_value, list, i)))) parts.push_back(p);
    return parts;
  }
  struct Box {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
  };
  // The box of the player's rig as the game draws its parts, in view
  // coordinates (the window's pixels: the view is the window's size).
  Box DrawnBox() {
    Box box;
    CObjInstance* cam = First(object::objCamera);
    const double vx = V(cam, vxv_view_xview), vy = V(cam, vxv_view_yview);
    for (CObjInstance* part : Parts()) {
      BatchCapture capture;
      CObjInstance* s = part;
      Call(cvx_Script_draw_parts, &s, &s);
      for (const CapturedBatch& batch : capture.Take())
        for (const XYC& v : Positions(batch)) {
          box.l = std::min(box.l, v.x - vx), box.r = std::max(box.r, v.x - vx);
          box.t = std::min(box.t, v.y - vy), box.b = std::max(box.b, v.y - vy);
        }
    }
    return box;
  }

  // Every pixel of every block lies under an opaque pixel of a drawn tile
  // (grass blades, which stand in front of the ground, do not count), or
  // within 2 pixels of one: the tiles' quads where the game's own update
  // placed them, each read through its picture's alpha. The blocks that do
  // not, a line each; the counts of tiles and blocks seen.
  std::string BareBlocks(int* tileCount, int* blockCount) {
    *tileCount = *blockCount = 0;
    CObjInstance* map = nullptr;
    for (CObjInstance* m : Instances(object::objMapData))
      if (Num(Slot(m, instance::StageWidth)) > 0) map = m;
    if (!map) return "no loaded stage";
    const int rw = int(V(map, vxv_room_width)), rh = int(V(map, vxv_room_height));
    if (rw * rh <= 0) return "no room";
    // Each tile picture by its sprite, from the stage's tile list.
    CObjInstance* self = map;
    const Local sprites = Slot(map, instance::TileSpriteData), names = Slot(map, instance::TileSpriteFileNameData);
    std::map<double, Picture> pictures;
    std::map<double, bool> decoration;
    for (double i = 0; i < Num(Builtin(&self, &self, vxf_ds_list_size, sprites)); ++i) {
      const double sprite = Num(Builtin(&self, &self, vxf_ds_list_find_value, sprites, i));
      const std::string name = ValueText(Builtin(&self, &self, vxf_ds_list_find_value, names, i));
      pictures[sprite] = ReadPicture(std::string(VX_GAME_ROOT_DIR "/data/Map/") + name);
      if (pictures[sprite].alpha.empty()) return "no picture " + name;
      decoration[sprite] = name.find("grass") != std::string::npos;
    }
    // The room's pixels that an opaque tile pixel covers.
    std::vector<uint8_t> drawn(size_t(rw) * size_t(rh), 0);
    for (CObjInstance* t : Instances(object::objTile)) {
      const double sprite = V(t, vxv_sprite_index);
      if (pictures.count(sprite) != 1) return "a tile of no listed picture";
      if (decoration[sprite]) continue;
      ++*tileCount;
      const Picture& p = pictures[sprite];
      auto corner = [&](int32_t slot, int32_t which) { return Num(Elem(Slot(t, slot), ToInt(Slot(t, which)))); };
      const double x0 = corner(instance::CornerPosX, instance::TL), y0 = corner(instance::CornerPosY, instance::TL);
      const double x1 = corner(instance::CornerPosX, instance::BR), y1 = corner(instance::CornerPosY, instance::BR);
      // The stage's tiles stand upright: a turned one would need another walk.
      if (std::fabs(corner(instance::CornerPosX, instance::BL) - x0) > 1e-6 ||
          std::fabs(corner(instance::CornerPosY, instance::TR) - y0) > 1e-6)
        return "a turned tile";
      for (int py = std::max(0, int(std::floor(y0))); py < std::min(rh, int(std::ceil(y1))); ++py)
        for (int px = std::max(0, int(std::floor(x0))); px < std::min(rw, int(std::ceil(x1))); ++px) {
          const int u = int((px + 0.5 - x0) / (x1 - x0) * p.w), v = int((py + 0.5 - y0) / (y1 - y0) * p.h);
          if (u < 0 || v < 0 || u >= p.w || v >= p.h) continue;
          if (p.alpha[size_t(v) * p.w + u] > 127) drawn[size_t(py) * rw + px] = 1;
        }
    }
    // A soft edge or a seam of a pixel or two between tiles is no place to
    // stand on: a pixel counts as drawn within 2 pixels of an opaque one.
    constexpr int kSlack = 2;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<uint8_t> spread(drawn.size(), 0);
      for (int py = 0; py < rh; ++py)
        for (int px = 0; px < rw; ++px) {
          if (!drawn[size_t(py) * rw + px]) continue;
          for (int d = -kSlack; d <= kSlack; ++d) {
            const int qx = pass == 0 ? px + d : px, qy = pass == 0 ? py : py + d;
            if (qx >= 0 && qy >= 0 && qx < rw && qy < rh) spread[size_t(qy) * rw + qx] = 1;
          }
        }
      drawn.swap(spread);
    }
    std::ostringstream bare;
    for (CObjInstance* b : Instances(object::objBlock)) {
      ++*blockCount;
      const int l = int(V(b, vxv_bbox_left)), t = int(V(b, vxv_bbox_top));
      const int r = int(V(b, vxv_bbox_right)), bt = int(V(b, vxv_bbox_bottom));
      int air = 0, ax = 0, ay = 0;
      for (int py = std::max(0, t); py <= std::min(rh - 1, bt); ++py)
        for (int px = std::max(0, l); px <= std::min(rw - 1, r); ++px)
          if (!drawn[size_t(py) * rw + px] && air++ == 0) ax = px, ay = py;
      if (air > 0)
        bare << "block " << l << ", " << t << " to " << r << ", " << bt << ": " << air << " pixels of air, the first at "
             << ax << ", " << ay << "\n";
    }
    return bare.str();
  }

  CObjInstance* player = nullptr;
};

// The whole stage: every block under drawn ground. Then a block set down in
// the air beside the plateau's steps, where a beast was seen to stand, and
// one that reaches 4 pixels out of the first step's side: the check names
// both and no other.
TEST_F(StageLayoutTest, NoSolidBlockStandsWhereTheStageShowsAir) {
  ASSERT_TRUE(EnterStage()) << errors;
  int tiles = 0, blocks = 0;
  EXPECT_EQ(BareBlocks(&tiles, &blocks), "");
  EXPECT_GT(tiles, 50);
  EXPECT_GT(blocks, 20);
  // Left of the steps at 4576, its top at the height of their last one
  // (2928) and its foot 32 pixels above the ground (2992); and one with its
  // left 4 pixels beyond the first step's side, at the step's top.
  const double planted[2][2] = {{4512, 2928}, {4572, 2976}};
  for (const auto& p : planted) Instance_Find(Instance_Create(float(p[0]), float(p[1]), object::objBlock));
  ASSERT_TRUE(Step());
  int tiles2 = 0, blocks2 = 0;
  const std::string bare = BareBlocks(&tiles2, &blocks2);
  EXPECT_EQ(blocks2, blocks + 2);
  EXPECT_NE(bare.find("block 4512, 2928 to 4543, 2959: "), std::string::npos) << bare;
  EXPECT_NE(bare.find("block 4572, 2976 to 4603, 3007: "), std::string::npos) << bare;
  EXPECT_EQ(std::count(bare.begin(), bare.end(), '\n'), 2) << bare;
}

// A beast straddling the left edge of the region the camera keeps active
// (250 pixels beyond the view): its rig is awake, some of its parts lie
// beyond the edge and sleep. Given a deadly hit there, it dies, and none of
// its parts may stay in the room without their rig (they would stay for
// good, woken and put to sleep again with the view).
TEST_F(StageLayoutTest, ABeastKilledAtTheActiveRegionsEdgeLeavesNoPartBehind) {
  ASSERT_TRUE(EnterStage()) << errors;
  CObjInstance** me = &player;
  Builtin(me, me, vxf_draw_enable_drawevent, 0);
  Travel(4400, 2958);  // on the ground before the plateau's steps
  ASSERT_TRUE(Step(150));  // the view settled on the rig
  // The first beast, on the wide ground far left (3305, 3096).
  CObjInstance* beast = nullptr;
  for (CObjInstance* e : Instances(object::objTestEnemy))
    if (CObjInstance* r = Instance_Find(ToInt(Slot(e, instance::MyDoll))); r && std::fabs(r->x - 3305) < 100) beast = r;
  ASSERT_NE(beast, nullptr);
  const double rigId = beast->id;
  CObjInstance* cam = First(object::objCamera);
  const double edge = V(cam, vxv_view_xview) - 250;
  ASSERT_GT(edge, 3000);
  ASSERT_LT(edge, 3680);  // above the wide ground (to 3712)
  // Moved there with its parts, the view left where it rests.
  const double dx = edge - 12 - beast->x, dy = 3096 - beast->y;  // its box, x - 16 to x + 15, just inside
  for (CObjInstance* part : Parts(beast)) {
    Var(part, vxv_x) = part->x + dx;
    Var(part, vxv_y) = part->y + dy;
  }
  Var(beast, vxv_x) = beast->x + dx;
  Var(beast, vxv_y) = beast->y + dy;
  ASSERT_TRUE(Step(2));
  int asleep = 0;
  std::vector<int32_t> parts;
  for (CObjInstance* part : Parts(beast)) asleep += part->deactivated, parts.push_back(part->id);
  ASSERT_FALSE(beast->deactivated);
  std::ostringstream at;
  for (CObjInstance* part : Parts(beast)) at << " " << part->x - beast->x;
  ASSERT_GT(asleep, 0) << "no part beyond the edge " << edge << ": the beast at " << beast->x << ", its parts at" << at.str();
  // A deadly hit, as the attack check deals it: no hit points left, the
  // rig's dead motion.
  CObjInstance* s = beast;
  Slot(beast, instance::HP) = 0;
  Call(cvx_Script_changeMotion, &s, &s, Slot(beast, instance::DeadMotion), 0, 1);
  for (int i = 0; i < 300 && Instance_Find(ToInt(rigId)); ++i) ASSERT_TRUE(Step());
  ASSERT_EQ(Instance_Find(ToInt(rigId)), nullptr) << "the beast did not die";
  int left = 0;
  for (int32_t id : parts) left += Instance_Find(id) != nullptr;
  EXPECT_EQ(left, 0) << asleep << " parts were asleep when it was hit";
}

// The pit right of the trap's plateau (its side from 2928 down to the pit's
// floor at 3120, its far side the stair up from 5608): a beast knocked
// left against the plateau's side by a hit of the player's, high up, lands
// where the hit's own test (the box at the nearest pixel) finds room and
// the walk's (the box at the pixel below) a pixel of the plateau. It must
// fall to the pit's floor, not stand in the air beside the side at the
// height of the stair's fourth step, walking on the spot toward the player
// above, as it was seen to for more than 6 seconds.
TEST_F(StageLayoutTest, ABeastKnockedAgainstAWallsSideFallsFromIt) {
  ASSERT_TRUE(EnterStage()) << errors;
  CObjInstance** me = &player;
  Builtin(me, me, vxf_draw_enable_drawevent, 0);
  Travel(5300, 2895);  // on the plateau, left of the pit
  ASSERT_TRUE(Step(30));
  CObjInstance* beast = nullptr;
  for (CObjInstance* e : Instances(object::objTestEnemy))
    if (CObjInstance* r = Instance_Find(ToInt(Slot(e, instance::MyDoll)))) beast = r;
  ASSERT_NE(beast, nullptr);
  // Where the hit leaves the rig: its box (x - 16 to x + 15) a pixel into
  // the side (x 5504) by the walk's test and clear of it by the hit's.
  for (double to : {5519.5, 5519.75, 5519.99}) {
    SCOPED_TRACE(to);
    const double dx = 5540 - beast->x, dy = 3088 - beast->y;  // standing on the pit's floor
    for (CObjInstance* part : Parts(beast)) {
      Var(part, vxv_x) = part->x + dx;
      Var(part, vxv_y) = part->y + dy;
    }
    Var(beast, vxv_x) = beast->x + dx;
    Var(beast, vxv_y) = beast->y + dy;
    Slot(beast, instance::xspeed) = 0;
    Slot(beast, instance::yspeed) = 0;
    Slot(beast, instance::HP) = 60;
    ASSERT_TRUE(Step());  // awake where it now stands
    ASSERT_FALSE(beast->deactivated);
    CObjInstance *s = player, *o = player;  // apart: the with-block inside moves self into other
    ASSERT_GT(Num(Call(cvx_Script_collision_attack_rect, &s, &o, double(beast->x), double(beast->y), 64.0, 64.0, 1.0,
                       to - beast->x, -60.0)),
              0);
    ASSERT_NEAR(beast->x, to, 1e-3);  // the hit moved it there
    ASSERT_NEAR(beast->y, 3028, 1e-3);
    double lowest = beast->y;
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(Step());
      lowest = std::max(lowest, double(beast->y));
    }
    EXPECT_GT(lowest, 3080) << "the beast stood at " << beast->x << ", " << beast->y;
    EXPECT_FALSE(Truth(Slot(beast, instance::isAir)));
  }
}

class StageJumpTest : public StageLayoutTest, public ::testing::WithParamInterface<const char*> {};

constexpr int32_t kUp = 38;

// From every place of the stage a character can stand on (three places
// along each wide block's top, the middle of each narrow one), settled with
// the view, a jump and then a double jump (the second press at the top of
// the first): every step of them the rig as drawn lies inside the view and
// clear of the hit-point panel in its top left corner.
TEST_P(StageJumpTest, AJumpFromAnywhereStaysInViewAndClearOfThePanel) {
  ASSERT_TRUE(EnterStage(GetParam())) << errors;
  CObjInstance** me = &player;
  Builtin(me, me, vxf_draw_enable_drawevent, 0);  // the state does not depend on drawing
  const double panelW = Num(Builtin(me, me, vxf_sprite_get_width, sprite::sprMeter));
  const double panelH = Num(Builtin(me, me, vxf_sprite_get_height, sprite::sprMeter));
  ASSERT_GT(panelW * panelH, 0);
  // The places: where the rig's mask stands on a block's top without
  // overlapping any block.
  std::vector<std::pair<double, double>> places;
  for (CObjInstance* b : Instances(object::objBlock)) {
    const double l = V(b, vxv_bbox_left), r = V(b, vxv_bbox_right), top = V(b, vxv_bbox_top);
    std::vector<double> xs = {std::round((l + r) / 2)};
    if (r - l > 96) xs.insert(xs.end(), {l + 16, r - 16});
    for (double x : xs) {
      const double y = top - (V(player, vxv_bbox_bottom) + 1 - player->y);
      if (y < 0 || Truth(Builtin(me, me, vxf_place_meeting, x, y, object::objBlock))) continue;
      places.emplace_back(x, y);
    }
  }
  ASSERT_GT(places.size(), 40u);
  int jumps = 0;
  std::ostringstream hidden;
  for (auto [x, y] : places) {
    Travel(x, y - 1);
    ASSERT_TRUE(Step(45));  // landed, and the view eased onto the rig
    if (Truth(Slot(player, instance::isAir)) || std::fabs(player->y - y) > 4) continue;  // it fell elsewhere
    for (int presses = 1; presses <= 2; ++presses) {
      if (presses == 2) {
        ASSERT_TRUE(Step(30));  // the view back on the rig after the first
      }
      ++jumps;
      Box worst;
      bool clear = true;
      auto look = [&] {
        const Box b = DrawnBox();
        const bool ok = b.l >= 0 && b.t >= 0 && b.r <= 1280 && b.b <= 720 && (b.t >= panelH || b.l >= panelW);
        if (!ok && clear) worst = b;
        clear = clear && ok;
      };
      for (int press = 0; press < presses; ++press) {
        KeyDown(kUp);
        ASSERT_TRUE(Step());
        KeyUp(kUp);
        look();
        for (int i = 0; i < 60 && Num(Slot(player, instance::yspeed)) < 0; ++i) {
          ASSERT_TRUE(Step());
          look();
        }
      }
      for (int i = 0; i < 120 && Truth(Slot(player, instance::isAir)); ++i) {
        ASSERT_TRUE(Step());
        look();
      }
      if (!clear)
        hidden << (presses == 1 ? "a jump" : "a double jump") << " from " << x << ", " << y << " draws the rig at "
               << worst.l << ", " << worst.t << " to " << worst.r << ", " << worst.b << "\n";
    }
  }
  EXPECT_GT(jumps, 80);
  EXPECT_EQ(hidden.str(), "") << "the panel: 0, 0 to " << panelW << ", " << panelH;
}

INSTANTIATE_TEST_SUITE_P(Characters, StageJumpTest, ::testing::Values("yes", "no"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param[0] == 'y' ? "Dov" : "Diruvad");
                         });

}  // namespace
