// saveStageData(): the stage editor's stage written to a stage file chosen
// in the save dialog, with its three sprite lists beside it. The four files
// are one set of the file road (files::SaveSet, as the rig editor's saves):
// written into a fresh folder first and moved in together only when all
// four are whole, so a failed save (or one killed between the moves) leaves
// the old set whole and in step; the editor's modified flag is cleared only
// by a save that succeeded.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Files_Rig.h"
#include "Stage/Stage_Common.h"

using namespace cvx;
using namespace game;
using namespace stage;

VX_USE_EXTENSION(FS_file_bin_open);
VX_USE_EXTENSION(FS_file_bin_size);
VX_USE_EXTENSION(FS_file_bin_close);
VX_USE_EXTENSION(FS_file_text_open_write);
VX_USE_EXTENSION(FS_file_text_write_string);
VX_USE_EXTENSION(FS_file_text_writeln);
VX_USE_EXTENSION(FS_file_text_close);

namespace {

// A binary file being written: every value through the codec, each kept in
// its field's range, and the bytes counted to check the file at the end.
struct Writer {
  CObjInstance** self;
  CObjInstance** other;
  Local file;
  double bytes = 0;

  void Put(double value, int selector, const char* what) {
    static const double kMin[] = {0, 0, 0, 0, -2047, -134217727};
    static const double kMax[] = {255, 65535, 0, 0, 63488, 4160749568.0};
    double v = std::isfinite(value) ? std::trunc(value) : 0;
    if (v < kMin[selector] || v > kMax[selector]) {
      const double kept = v < kMin[selector] ? kMin[selector] : kMax[selector];
      Trace(self, other,
            (std::string(what) + " " + Text(Str(value)) + " does not fit its field; saved as " + Text(Str(kept))).c_str());
      v = kept;
    }
    WriteValue(self, other, file, v, selector);
    bytes += Width(selector);
  }
};

double Rounded(double v) { return std::nearbyint(v); }

// An element of one of the global per-layer arrays; 0 where it has none.
double LayerValue(CObjInstance** self, CObjInstance** other, int32_t global, int i) {
  const ScriptValue& a = Global(global);
  if (i >= Num(Builtin(self, other, vxf_array_length_1d, a))) return 0;
  return Num(Read(a, i));
}

// The layer an element is saved on: the one it was loaded or placed on, or
// else the one its depth stands for.
double LayerOf(CObjInstance** self, CObjInstance** other, CObjInstance* el) {
  const ScriptValue& kept = Slot(el, instance::Layer);
  if (kept.Kind() != VALUE_UNDEFINED) return Num(kept);
  return Num(Call(cvx_Script_depth_to_layer, self, other, Var(el, vxv_depth)));
}

// The placement every element record starts with.
void PutPlacement(Writer& w, CObjInstance* el, int code, double index) {
  w.Put(code, kU8, "record code");
  w.Put(index, kU16, "list index");
  w.Put(Rounded(Num(Slot(el, instance::PosX))), kU16, "x");
  w.Put(Rounded(Num(Slot(el, instance::PosY))), kU16, "y");
  w.Put(LayerOf(w.self, w.other, el), kB16, "layer");
  w.Put(Rounded(Num(Slot(el, instance::Angle)) * 100), kB32, "angle");
  w.Put(Rounded(Num(Var(el, vxv_image_xscale)) * 100), kB32, "x scale");
  w.Put(Rounded(Num(Var(el, vxv_image_yscale)) * 100), kB32, "y scale");
}

void PutStage(CObjInstance** self, CObjInstance** other, Writer& w) {
  // Inside the with-block on the record: *self the record, *other the editor.
  CObjInstance* rec = *self;
  w.Put(kVersion, kU16, "version");
  w.Put(kSize, kU8, "code");
  w.Put(Num(Slot(rec, instance::StageWidth)), kU16, "stage width");
  w.Put(Num(Slot(rec, instance::StageHeight)), kU16, "stage height");
  w.Put(kScroll, kU8, "code");
  w.Put(Num(Slot(rec, instance::ScrollLimitXMin)) + 1, kU16, "scroll limit");
  w.Put(Num(Slot(rec, instance::ScrollLimitXMax)) + 1, kU16, "scroll limit");
  w.Put(Num(Slot(rec, instance::ScrollLimitYMin)) + 1, kU16, "scroll limit");
  w.Put(Num(Slot(rec, instance::ScrollLimitYMax)) + 1, kU16, "scroll limit");
  w.Put(kWind, kU8, "code");
  w.Put(0, kU8, "reserved");
  w.Put(Rounded(Num(Global(global::WindX)) * 1000), kB16, "wind x");
  w.Put(Rounded(Num(Global(global::WindY)) * 1000), kB16, "wind y");
  for (With s(self, other, object::objStartPosition); s; s.Next()) {
    w.Put(kStart, kU8, "code");
    w.Put(Num(Var(*self, vxv_x)), kU16, "start x");
    w.Put(Num(Var(*self, vxv_y)), kU16, "start y");
  }
  // Blocks, in instance order.
  Local masks = Slot(rec, instance::MaskSpriteData);
  for (double i = 0; i < Num(Builtin(self, other, vxf_instance_number, object::objBlock)); ++i) {
    const double id = Num(Builtin(self, other, vxf_instance_find, object::objBlock, i));
    for (With b(self, other, id); b; b.Next()) {
      CObjInstance* el = *self;
      const double index = Num(Builtin(self, other, vxf_ds_list_find_index, masks, Var(el, vxv_sprite_index)));
      if (index < 0) continue;
      PutPlacement(w, el, kBlock, index);
      w.Put(1, kU8, "property count");
      w.Put(Num(Slot(el, instance::ThroughFloor)), kB16, "ThroughFloor");
    }
  }
  // Tiles, in the order of the tile list, whose positions the parent links name.
  Local tiles = Slot(rec, instance::TileSpriteData);
  Local list = Global(global::MapTileList);
  const double n = Num(Builtin(self, other, vxf_ds_list_size, list));
  for (double i = 0; i < n; ++i) {
    const double id = Num(Builtin(self, other, vxf_ds_list_find_value, list, i));
    for (With t(self, other, id); t; t.Next()) {
      CObjInstance* el = *self;
      const double index = Num(Builtin(self, other, vxf_ds_list_find_index, tiles, Var(el, vxv_sprite_index)));
      if (index < 0) continue;
      Slot(el, instance::ParentBlockListIndex) = Builtin(self, other, vxf_ds_list_find_index, list, Slot(el, instance::ParentBlock));
      PutPlacement(w, el, kTile, index);
      w.Put(35, kU8, "property count");
      for (const TileProperty& p : kTileProperties) {
        double v = p.slot < 0 ? Num(Var(el, vxv_image_speed))
                   : p.corner >= 0 ? Num(Read(Slot(el, p.slot), p.corner))
                                   : Num(Slot(el, p.slot));
        v = Rounded(v * p.scale);
        w.Put(v, kB16, "tile property");
      }
    }
  }
  // Background layers whose picture is in the back list.
  Local backs = Slot(rec, instance::BackSpriteData);
  for (int i = 0; i < 8; ++i) {
    const double index = Num(Builtin(self, other, vxf_ds_list_find_index, backs, Var(rec, vxv_background_index, i)));
    if (index < 0) continue;
    if (index > 255) {
      Trace(self, other, "a background past entry 255 of the back list cannot be saved; its layer is left out");
      continue;
    }
    w.Put(kBack, kU8, "code");
    w.Put(index, kU8, "list index");
    w.Put(i, kU8, "background number");
    w.Put(Num(Var(rec, vxv_background_visible, i)), kU8, "visible");
    w.Put(Num(Var(rec, vxv_background_foreground, i)), kU8, "foreground");
    w.Put(LayerValue(self, other, global::background_offsetx, i), kB32, "background x offset");
    w.Put(LayerValue(self, other, global::background_offsety, i), kB32, "background y offset");
    w.Put(Num(Var(rec, vxv_background_htiled, i)), kU8, "tiled");
    w.Put(Num(Var(rec, vxv_background_vtiled, i)), kU8, "tiled");
    w.Put(Rounded(Num(Var(rec, vxv_background_xscale, i)) * 100), kB16, "background x scale");
    w.Put(Rounded(Num(Var(rec, vxv_background_yscale, i)) * 100), kB16, "background y scale");
    w.Put(Rounded(Num(Var(rec, vxv_background_hspeed, i)) * 100), kB16, "background speed");
    w.Put(Rounded(Num(Var(rec, vxv_background_vspeed, i)) * 100), kB16, "background speed");
    w.Put(Rounded(LayerValue(self, other, global::background_scrollx, i) * 100), kU16, "background scroll");
    w.Put(Rounded(LayerValue(self, other, global::background_scrolly, i) * 100), kU16, "background scroll");
  }
}

// The stage file written whole.
bool WriteStageFile(CObjInstance** self, CObjInstance** other, const Local& path, double target) {
  Writer w{self, other, Ext(self, other, vxe_FS_file_bin_open, path, 1)};
  if (Num(w.file) < 0) {
    files::NoteFailedFile(path);
    return false;
  }
  for (With r(self, other, target); r; r.Next()) PutStage(self, other, w);
  w.Put(kEnd, kU8, "end code");
  const bool whole = Num(Ext(self, other, vxe_FS_file_bin_size, w.file)) == w.bytes;
  const bool closed = files::Closed(self, other, w.file, path, false);
  if (!whole) files::NoteFailedFile(path);
  return whole && closed;
}

enum Kind { kMaskList, kTileList, kBackList };

Local Line(CObjInstance** self, CObjInstance** other, Kind kind, const Local& sprite, const Local& name) {
  if (kind == kBackList) return name;
  Local line = Add(Add(Str(Builtin(self, other, vxf_sprite_get_xoffset, sprite)), ","),
                   Str(Builtin(self, other, vxf_sprite_get_yoffset, sprite)));
  if (kind == kTileList) line = Add(Add(Str(Builtin(self, other, vxf_sprite_get_number, sprite)), ","), line);
  return Add(Add(line, ","), name);
}

// A sprite list written whole.
bool WriteList(CObjInstance** self, CObjInstance** other, Kind kind, const Local& path, double target) {
  Local file = Ext(self, other, vxe_FS_file_text_open_write, path);
  if (Num(file) < 0) {
    files::NoteFailedFile(path);
    return false;
  }
  bool ok = true;
  const int32_t indexSlot = kind == kMaskList ? instance::MaskSpriteData : kind == kTileList ? instance::TileSpriteData : instance::BackSpriteData;
  const int32_t nameSlot = kind == kMaskList   ? instance::MaskSpriteFileNameData
                           : kind == kTileList ? instance::TileSpriteFileNameData
                                           : instance::BackSpriteFileNameData;
  for (With r(self, other, target); r; r.Next()) {
    CObjInstance* rec = *self;
    for (double i = 0; i < Num(Builtin(self, other, vxf_ds_list_size, Slot(rec, indexSlot))); ++i) {
      Local sprite = Builtin(self, other, vxf_ds_list_find_value, Slot(rec, indexSlot), i);
      Local name = Builtin(self, other, vxf_ds_list_find_value, Slot(rec, nameSlot), i);
      Local line = Line(self, other, kind, sprite, name);
      ok = Truth(Ext(self, other, vxe_FS_file_text_write_string, file, line)) && ok;
      ok = Truth(Ext(self, other, vxe_FS_file_text_writeln, file)) && ok;
    }
  }
  if (!ok) files::NoteFailedFile(path);
  return files::Closed(self, other, file, path, true) && ok;
}

// The stage file a stage record was loaded from (rootDir/data/Map/FileDir/
// BaseName.dat).
std::string LoadedFile(double target) {
  CObjInstance* rec = Instance_Find(ToInt(target));
  if (!rec) return "";
  return Text(Global(global::rootDir)) + "/data/Map/" + Text(Slot(rec, instance::FileDir)) + "/" +
         Text(Slot(rec, instance::BaseName)) + ".dat";
}

bool SameFile(const ScriptValue& chosen, const std::string& loaded) {
  std::error_code e1, e2;
  const std::filesystem::path a = std::filesystem::weakly_canonical(Text(chosen), e1);
  const std::filesystem::path b = std::filesystem::weakly_canonical(loaded, e2);
  return !e1 && !e2 && !loaded.empty() && a == b;
}

}  // namespace

// saveStageData(): 1 when the stage and its lists were written, 0 when the
// dialog was cancelled or a file could not be written (said in a message).
CVX_SCRIPT(saveStageData) {
  CObjInstance* editor = *self;
  Local path = Builtin(self, other, vxf_get_save_filename, "Stage File|*.dat", "stage.dat");
  bool saved = false;
  if (!Eq(path, "")) {
    Local base = Builtin(self, other, vxf_string_replace, Builtin(self, other, vxf_filename_name, path), ".dat", "");
    const double target = Num(Slot(editor, instance::EditTarget));
    static const char* const kEndings[] = {"_mask.sprlist", "_tile.sprlist", "_back.sprlist"};
    std::vector<std::string> lists;
    for (const char* e : kEndings) lists.push_back(Text(Add(base, e)));
    // All four written, then all four moved in as one set.
    saved = files::SaveSet(self, other, path, lists, "ステージデータを保存できませんでした。 ", [&](const ScriptValue& temp) {
      Local stage(temp);
      Local folder = Add(Builtin(self, other, vxf_filename_dir, stage), "/");
      if (!WriteStageFile(self, other, stage, target)) return false;
      for (int k = 0; k < 3; ++k)
        if (!WriteList(self, other, Kind(k), Add(Add(folder, base), kEndings[k]), target)) return false;
      return true;
    });
    if (saved) Slot(editor, instance::SaveFlag) = 0;
  }
  // The image lists on disk match the panel's again only when the stage
  // was written over the file it was loaded from (a reload reads those).
  if (saved && SameFile(path, LoadedFile(Num(Slot(editor, instance::EditTarget)))))
    for (With p(self, other, object::objMapSpriteList); p; p.Next()) Slot(*self, instance::IsChangeImageList) = 0;
  return Return(res, saved ? 1 : 0);
}
