// The stage's three sprite lists: one image per line, read in file order
// into the current stage data record, each image through the map cache.
#include "Files/Files_Common.h"
#include "Stage/Stage_Common.h"

using namespace cvx;
using namespace game;
using namespace stage;

VX_USE_EXTENSION(FS_file_exists);
VX_USE_EXTENSION(FS_file_text_open_read);
VX_USE_EXTENSION(FS_file_text_eoln);
VX_USE_EXTENSION(FS_file_text_eof);
VX_USE_EXTENSION(FS_file_text_read_string);
VX_USE_EXTENSION(FS_file_text_readln);
VX_USE_EXTENSION(FS_file_text_close);

namespace {

enum Kind { kMaskList, kTileList, kBackList };

// Takes the field before the first comma off the front of the line and
// reads it as a number. A line without a comma has no such field: it reads
// 0 and the line stays whole.
double TakeField(CObjInstance** self, CObjInstance** other, std::string* line) {
  const size_t comma = line->find(',');
  if (comma == std::string::npos) return 0;
  std::string head = line->substr(0, comma);
  line->erase(0, comma + 1);
  return Num(Builtin(self, other, vxf_real, head.c_str()));
}

// An image name of a list names a file below the stage folder (no absolute
// path, no ".." part): one that does not is not opened; its line keeps its
// place (the "not found" picture, or no background) and its name, so a
// save writes it back as it was.
bool Inside(CObjInstance** self, CObjInstance** other, const ScriptValue& name) {
  if (files::RelativeInside(Text(name))) return true;
  Trace(self, other, Add("refused image name: ", name));
  return false;
}

Local ReadList(CObjInstance** self, CObjInstance** other, Kind kind, const ScriptValue& path) {
  static const char* const kNames[] = {"setupMapMaskSpriteList(", "setupMapTileSpriteList(", "setupMapBackSpriteList("};
  CObjInstance* me = *self;
  // 1.
  Trace(self, other, Add(Add(kNames[kind], path), ")"));
  // 2. A missing list: said once, nothing changes.
  Local file = MapPath(path);
  if (files::Unfit(file, files::kDataFileLimit).empty() && !Gt(Ext(self, other, vxe_FS_file_exists, file), 0.5)) {
    Builtin(self, other, vxf_show_message,
            kind == kBackList ? "背景画像データリストがみつかりません。" : "マップ衝突判定画像データリストがみつかりません。");
    return Local(0.0);
  }
  // Not a plain file, or far too large: a damaged stage, never read.
  if (const std::string unfit = files::Unfit(file, files::kDataFileLimit); !unfit.empty()) {
    RefuseDamagedStage(self, other, file, unfit);
    return Local(-1.0);
  }
  // 3.
  Local handle = Ext(self, other, vxe_FS_file_text_open_read, file);
  StartLoad(self, other, Num(Call(cvx_Script_count_text_file_line, self, other, file)));
  const int32_t indexSlot = kind == kMaskList ? instance::MaskSpriteData : kind == kTileList ? instance::TileSpriteData : instance::BackSpriteData;
  const int32_t nameSlot = kind == kMaskList   ? instance::MaskSpriteFileNameData
                           : kind == kTileList ? instance::TileSpriteFileNameData
                                           : instance::BackSpriteFileNameData;
  // 4. Line by line up to an empty line or the end.
  for (int64_t line_number = 1;; ++line_number) {
    IncrementLoadJob(self, other, 1);
    if (Gt(Ext(self, other, vxe_FS_file_text_eoln, handle), 0.5)) break;
    if (Gt(Ext(self, other, vxe_FS_file_text_eof, handle), 0.5)) break;
    std::string line = Text(Ext(self, other, vxe_FS_file_text_read_string, handle));
    Local index;
    Local name;
    if (kind == kBackList) {
      name = Builtin(self, other, vxf_string_replace, line.c_str(), "\r\n", "");
      index = Inside(self, other, name) ? Call(cvx_Script_getBackSprite, self, other, name) : Local(-1.0);
      // A background the list names that is not there (a garbled list)
      // would leave its strip of the sky as the "not found" picture. (One
      // that is there but damaged is named by the stage's load; a refused
      // name keeps its place.)
      if (Eq(index, background::bgNotFound)) {
        Ext(self, other, vxe_FS_file_text_close, handle);
        RefuseDamagedStage(self, other, file,
                           "its line " + std::to_string(line_number) + " names \"" + Text(name) +
                               "\", a background that cannot be loaded");
        return Local(-1.0);
      }
    } else {
      double frames = 1;
      if (kind == kTileList && Num(Builtin(self, other, vxf_string_count, ",", line.c_str())) - 2 > 0.00001)
        frames = TakeField(self, other, &line);
      const double xo = TakeField(self, other, &line);
      const double yo = TakeField(self, other, &line);
      name = Builtin(self, other, vxf_string_replace, line.c_str(), "\r\n", "");
      if (Inside(self, other, name)) {
        index = kind == kMaskList ? Call(cvx_Script_getMaskSprite, self, other, name)
                                  : Call(cvx_Script_getTileSprite, self, other, name, frames);
        Builtin(self, other, vxf_sprite_set_offset, index, xo, yo);
      } else {
        index = sprite::sprNotFound;
      }
    }
    Builtin(self, other, vxf_ds_list_add, Slot(me, indexSlot), index);
    Builtin(self, other, vxf_ds_list_add, Slot(me, nameSlot), name);
    Ext(self, other, vxe_FS_file_text_readln, handle);
  }
  // 5.
  Ext(self, other, vxe_FS_file_text_close, handle);
  return Local(0.0);
}

}  // namespace

// setupMapMaskSpriteList(path): "xo,yo,name" lines.
CVX_SCRIPT(setupMapMaskSpriteList) { return Return(res, ReadList(self, other, kMaskList, Argument(argc, args, 0))); }

// setupMapTileSpriteList(path): "[frames,]xo,yo,name" lines.
CVX_SCRIPT(setupMapTileSpriteList) { return Return(res, ReadList(self, other, kTileList, Argument(argc, args, 0))); }

// setupMapBackSpriteList(path): one background name per line.
CVX_SCRIPT(setupMapBackSpriteList) { return Return(res, ReadList(self, other, kBackList, Argument(argc, args, 0))); }
