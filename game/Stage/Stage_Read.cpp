// readMapData(name): applies a stage file. In the set-up room only its
// size counts: the next room takes it and the game goes there. Anywhere
// else the whole stage is built: the record's fields, the wind, the
// background layers, every block and tile, and the tiles' parent links.
#include <cmath>
#include <string>
#include <vector>

#include "Stage/Stage_Common.h"

using namespace cvx;
using namespace game;
using namespace stage;

VX_USE_EXTENSION(FS_file_exists);
VX_USE_EXTENSION(FS_file_bin_open);
VX_USE_EXTENSION(FS_file_bin_size);
VX_USE_EXTENSION(FS_file_bin_close);

namespace {

// Reads values off an open stage file and knows where the file ends: a
// value that the file no longer holds reads 0 and marks the end.
struct Reader {
  CObjInstance** self;
  CObjInstance** other;
  Local file;
  double size = 0;
  double position = 0;
  bool ended = false;

  double Get(int selector) {
    const int width = Width(selector);
    if (ended || position + width > size) {
      ended = true;
      position = size;
      return 0;
    }
    position += width;
    return ReadValue(self, other, file, selector);
  }
  bool AtEnd() const { return ended || position >= size; }
};

struct Element {
  double index, x, y, layer, angle, xscale, yscale;
  std::vector<double> properties;
};

Element ReadElement(Reader& r, int version) {
  Element e;
  e.index = r.Get(kU16);
  e.x = r.Get(kU16);
  e.y = r.Get(kU16);
  e.layer = r.Get(kB16);
  e.angle = version == 0 ? r.Get(kB16) : r.Get(kB32) / 100;
  e.xscale = r.Get(kB32) / 100;
  e.yscale = r.Get(kB32) / 100;
  const int n = int(r.Get(kU8));
  for (int i = 0; i < n && !r.ended; ++i) e.properties.push_back(r.Get(kB16));
  return e;
}

struct Background {
  double index, number, visible, foreground, xoffset, yoffset, htiled, vtiled, xscale, yscale, hspeed, vspeed, xscroll,
      yscroll;
};

Background ReadBackground(Reader& r, int version) {
  Background b;
  b.index = r.Get(kU8);
  b.number = r.Get(kU8);
  b.visible = r.Get(kU8);
  b.foreground = r.Get(kU8);
  b.xoffset = r.Get(kB32);
  b.yoffset = r.Get(kB32);
  b.htiled = r.Get(kU8);
  b.vtiled = r.Get(kU8);
  b.xscale = r.Get(kB16) / 100;
  b.yscale = r.Get(kB16) / 100;
  b.hspeed = r.Get(kB16) / 100;
  b.vspeed = r.Get(kB16) / 100;
  b.xscroll = r.Get(kU16) / 100;
  b.yscroll = version >= 5 ? r.Get(kU16) / 100 : b.xscroll;
  return b;
}

// The entry of a sprite list at a position; 0 (the first resource) past its end.
Local ListEntry(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double at) {
  if (at < 0 || at >= Num(Builtin(self, other, vxf_ds_list_size, list))) return Local(0.0);
  return Builtin(self, other, vxf_ds_list_find_value, list, at);
}

void MakeElement(CObjInstance** self, CObjInstance** other, int code, const Element& e, int version) {
  CObjInstance* me = *self;
  Local sprite = ListEntry(self, other, Slot(me, code == kBlock ? instance::MaskSpriteData : instance::TileSpriteData), e.index);
  const double id = Create(e.x, e.y, code == kBlock ? object::objBlock : object::objTile);
  for (With w(self, other, id); w; w.Next()) {
    CObjInstance* el = *self;
    if (!Truth(Builtin(self, other, vxf_sprite_exists, sprite)))
      Builtin(self, other, vxf_show_error, "画像の読み込みに失敗しました", 1);
    Var(el, vxv_sprite_index) = sprite;
    Var(el, vxv_mask_index) = sprite;
    Var(el, vxv_image_xscale) = e.xscale;
    Var(el, vxv_image_yscale) = e.yscale;
    Var(el, vxv_depth) = Call(cvx_Script_layer_to_depth, self, other, e.layer);
    Slot(el, instance::Layer) = e.layer;
    Var(el, vxv_image_angle) = e.angle;
    Slot(el, instance::Angle) = e.angle;
    if (e.properties.empty()) continue;
    if (code == kBlock) {
      Slot(el, instance::ThroughFloor) = e.properties[0];
      continue;
    }
    const TileProperty* carried[35];
    const int count = TilePropertiesOf(version, carried);
    for (int i = 0; i < count && i < int(e.properties.size()); ++i) {
      const TileProperty& p = *carried[i];
      const double v = e.properties[size_t(i)] / p.scale;
      if (p.slot < 0) Var(el, vxv_image_speed) = v;
      else if (p.corner >= 0) Elem(Slot(el, p.slot), p.corner) = v;
      else Slot(el, p.slot) = v;
    }
    if (version < 5) Slot(el, instance::ScrollY) = Slot(el, instance::ScrollX);
    if (version == 0) Var(el, vxv_image_speed) = 1;
  }
}

void ApplyBackground(CObjInstance** self, CObjInstance** other, const Background& b) {
  CObjInstance* me = *self;
  const double n = b.number;
  Var(me, vxv_background_index, n) = ListEntry(self, other, Slot(me, instance::BackSpriteData), b.index);
  Var(me, vxv_background_visible, n) = b.visible;
  Var(me, vxv_background_foreground, n) = b.foreground;
  Var(me, vxv_background_htiled, n) = b.htiled;
  Var(me, vxv_background_vtiled, n) = b.vtiled;
  Var(me, vxv_background_xscale, n) = b.xscale;
  Var(me, vxv_background_yscale, n) = b.yscale;
  Var(me, vxv_background_hspeed, n) = b.hspeed;
  Var(me, vxv_background_vspeed, n) = b.vspeed;
  Elem(Global(global::background_offsetx), n) = b.xoffset;
  Elem(Global(global::background_offsety), n) = b.yoffset;
  Elem(Global(global::background_scrollx), n) = b.xscroll;
  Elem(Global(global::background_scrolly), n) = b.yscroll;
}

void PlaceStart(CObjInstance** self, CObjInstance** other, double x, double y) {
  CObjInstance* me = *self;
  Slot(me, instance::StartPositionX) = x;
  Slot(me, instance::StartPositionY) = y;
  if (Num(Builtin(self, other, vxf_instance_number, object::objStartPosition)) > 0) {
    for (With w(self, other, object::objStartPosition); w; w.Next()) {
      Var(*self, vxv_x) = x;
      Var(*self, vxv_y) = y;
    }
  } else {
    Create(x, y, object::objStartPosition);
  }
}

// What a pass found wrong with the file; empty while it reads as whole.
using Damage = std::string;
const char kEnded[] = "it ends before its end code";

// A block or tile that names a picture past its sprite list (an emptied
// list would give every element the first resource instead).
Damage PictureDamage(CObjInstance** self, CObjInstance** other, int code, const Element& e) {
  const Local list = Slot(*self, code == kBlock ? instance::MaskSpriteData : instance::TileSpriteData);
  const double n = Num(Builtin(self, other, vxf_ds_list_size, list));
  if (e.index < n) return "";
  return std::string(code == kBlock ? "a block" : "a tile") + " names picture " + std::to_string(int64_t(e.index)) +
         " of its sprite list, which holds " + std::to_string(int64_t(n));
}

// A background that names a picture past the stage's background list (an
// emptied or cut list): the list is named, as the file at fault.
Damage BackgroundDamage(CObjInstance** self, CObjInstance** other, const Background& b) {
  CObjInstance* me = *self;
  const double n = Num(Builtin(self, other, vxf_ds_list_size, Slot(me, instance::BackSpriteData)));
  if (b.index < n) return "";
  return "a background names picture " + std::to_string(int64_t(b.index)) + " of " +
         Text(SpriteListName(self, other, me, 2)) + ", which holds " + std::to_string(int64_t(n));
}

// The size pass: the next room takes the stage's size.
Damage SizePass(CObjInstance** self, CObjInstance** other, Reader& r, int version) {
  CObjInstance* me = *self;
  Slot(me, instance::next_room) = Truth(Global(global::EditFlag)) ? room::rmStageEditor : room::rmStageMain;
  const double next = Num(Slot(me, instance::next_room));
  for (;;) {
    if (r.AtEnd()) return kEnded;
    const int code = int(r.Get(kU8));
    switch (code) {
      case kEnd:
        return "";
      case kSize: {
        const double w = r.Get(kU16), h = r.Get(kU16);
        Builtin(self, other, vxf_room_set_width, next, w);
        Builtin(self, other, vxf_room_set_height, next, h);
        break;
      }
      case kStart:
        r.Get(kU16);
        r.Get(kU16);
        break;
      case kScroll: for (int i = 0; i < 4; ++i) r.Get(kU16); break;
      case kWind:
        r.Get(kU8);
        r.Get(kB16);
        r.Get(kB16);
        break;
      case kBlock:
      case kTile: ReadElement(r, version); break;
      case kBack: ReadBackground(r, version); break;
      default: break;  // one byte passed over
    }
  }
}

Damage BuildPass(CObjInstance** self, CObjInstance** other, Reader& r, int version) {
  CObjInstance* me = *self;
  for (;;) {
    if (r.AtEnd()) return kEnded;
    const int code = int(r.Get(kU8));
    switch (code) {
      case kEnd:
        return "";
      case kSize:
        Slot(me, instance::StageWidth) = r.Get(kU16);
        Slot(me, instance::StageHeight) = r.Get(kU16);
        break;
      case kStart: {
        const double x = r.Get(kU16), y = r.Get(kU16);
        PlaceStart(self, other, x, y);
        break;
      }
      case kScroll:
        Slot(me, instance::ScrollLimitXMin) = r.Get(kU16) - 1;
        Slot(me, instance::ScrollLimitXMax) = r.Get(kU16) - 1;
        Slot(me, instance::ScrollLimitYMin) = r.Get(kU16) - 1;
        Slot(me, instance::ScrollLimitYMax) = r.Get(kU16) - 1;
        break;
      case kWind:
        r.Get(kU8);
        Global(global::WindX) = r.Get(kB16) / 1000;
        Global(global::WindY) = r.Get(kB16) / 1000;
        break;
      case kBlock:
      case kTile: {
        Element e = ReadElement(r, version);
        if (r.ended) return kEnded;
        const Damage damage = PictureDamage(self, other, code, e);
        if (!damage.empty()) return damage;
        MakeElement(self, other, code, e, version);
        break;
      }
      case kBack: {
        Background b = ReadBackground(r, version);
        if (r.ended) return kEnded;
        const Damage damage = BackgroundDamage(self, other, b);
        if (!damage.empty()) return damage;
        ApplyBackground(self, other, b);
        break;
      }
      default:
        // The run ends with this error; nothing after it is read.
        Builtin(self, other, vxf_show_error, "Illegal Data.", 1);
        return "";
    }
  }
}

// Each tile with a parent position takes the tile at that position of the
// tile list; a position past the list gives no parent, and a chain of
// parents that comes back to itself is cut at the tile that closes it.
void LinkParents(CObjInstance** self, CObjInstance** other) {
  const Local list = Global(global::MapTileList);
  const int n = int(Num(Builtin(self, other, vxf_ds_list_size, list)));
  std::vector<double> ids(size_t(n), 0);
  std::vector<int> parent(size_t(n), -1);
  for (int i = 0; i < n; ++i) ids[size_t(i)] = Num(Builtin(self, other, vxf_ds_list_find_value, list, i));
  for (int i = 0; i < n; ++i) {
    Tgt t = ids[size_t(i)];
    const double at = Num(SlotOf(t, instance::ParentBlockListIndex));
    if (!(at >= 0)) continue;
    if (at < n) {
      parent[size_t(i)] = int(at);
      SlotOf(t, instance::ParentBlock) = ids[size_t(at)];
    } else {
      SlotOf(t, instance::ParentBlock) = noone;
    }
  }
  // 0 unvisited, 1 on the current chain, 2 done.
  std::vector<char> state(size_t(n), 0);
  for (int start = 0; start < n; ++start) {
    int i = start;
    std::vector<int> chain;
    while (i >= 0 && state[size_t(i)] == 0) {
      state[size_t(i)] = 1;
      chain.push_back(i);
      const int p = parent[size_t(i)];
      if (p >= 0 && state[size_t(p)] == 1) {
        SlotOf(Tgt(ids[size_t(i)]), instance::ParentBlock) = noone;
        parent[size_t(i)] = -1;
        Trace(self, other, Add(Add("tile ", Str(double(i))), " would be its own ancestor: its parent link is cut"));
        break;
      }
      i = p;
    }
    for (int c : chain) state[size_t(c)] = 2;
  }
}

}  // namespace

CVX_SCRIPT(readMapData) {
  CObjInstance* me = *self;
  const ScriptValue& name = Argument(argc, args, 0);
  // 1-2.
  Local path = MapPath(name);
  // A file that is not there (a folder in its place included) or cannot be
  // read leaves this room for the title.
  static const char kMissing[] = "マップデータがみつかりません。";
  // Not a plain file (a link to a device), or far too large: damaged.
  if (const std::string unfit = files::Unfit(path, files::kDataFileLimit); !unfit.empty()) {
    RefuseDamagedStage(self, other, path, unfit);
    return Return(res, 0);
  }
  if (!Truth(Ext(self, other, vxe_FS_file_exists, path))) {
    RefuseStage(self, other, path, kMissing);
    return Return(res, 0);
  }
  // 3-4.
  Reader r{self, other, Ext(self, other, vxe_FS_file_bin_open, path, 0)};
  if (!Gt(r.file, 0)) {
    RefuseStage(self, other, path, kMissing);
    return Return(res, 0);
  }
  r.size = Num(Ext(self, other, vxe_FS_file_bin_size, r.file));
  const double stored = r.Get(kU16);
  Trace(self, other, Add("MapDataVersion:", Str(stored)));
  // A damaged file is refused as a missing one is, once, naming the file
  // and what is wrong: never a stage built in part.
  auto refuse = [&](const Damage& damage) {
    Ext(self, other, vxe_FS_file_bin_close, r.file);
    RefuseDamagedStage(self, other, path, damage);
    return Return(res, 0);
  };
  if (stored > kVersion) return refuse("version " + std::to_string(int64_t(stored)) + " is not one this game reads");
  const int version = int(stored);
  // 5-6.
  Builtin(self, other, vxf_ds_list_clear, Global(global::MapTileList));
  if (Eq(Var(me, vxv_room), room::rmStageSetup)) {
    const Damage damage = SizePass(self, other, r, version);
    if (!damage.empty()) return refuse(damage);
    Ext(self, other, vxe_FS_file_bin_close, r.file);
    Builtin(self, other, vxf_room_goto, Slot(me, instance::next_room));
  } else {
    const Damage damage = BuildPass(self, other, r, version);
    if (!damage.empty()) return refuse(damage);
    Ext(self, other, vxe_FS_file_bin_close, r.file);
  }
  LinkParents(self, other);
  Trace(self, other, Add("TileNum: ", Str(Builtin(self, other, vxf_ds_list_size, Global(global::MapTileList)))));
  return res;
}
