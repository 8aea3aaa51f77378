// A rig's base file ("chrbase.dat", the values of the whole rig) and part
// file ("chrpart.dat", the values of each part), both in the rig-file frame.
#include <cmath>

#include "Files/Files_Format.h"
#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_bin_open);
VX_USE_EXTENSION(FS_file_bin_write_byte);
VX_USE_EXTENSION(FS_file_bin_close);

namespace {

// A new objDollData at the position of self.
double NewHolder(CObjInstance* at) { return Create(at->x, at->y, object::objDollData); }

}  // namespace

// setDefPartDataValue(): the values of a part that the part file leaves out.
CVX_SCRIPT(setDefPartDataValue) {
  Slot(*self, instance::Parent) = noone;
  Slot(*self, instance::Sprite) = -1;
  Slot(*self, instance::IsBaseDoll) = 0;
  Slot(*self, instance::ParentOffsetRate) = 1;
  Slot(*self, instance::IsApplyParentScale) = 0;
  return res;
}

// readDollBaseData(path), in the scope of the rig data holder.
CVX_SCRIPT(readDollBaseData) {
  CObjInstance* me = *self;
  const ScriptValue& path = Argument(argc, args, 0);
  // 1. The trace line.
  files::Trace(self, other, Add(Add(Literal("readDollBaseData("), Str(path)), ")"));
  // 2. The defaults.
  Slot(me, instance::PartsNum) = 0;
  Slot(me, instance::HPMax) = 100;
  Slot(me, instance::MaskSprite) = sprite::sprMask;
  Slot(me, instance::DrawInterpolation) = 1;
  Slot(me, instance::DollScale) = 1;
  // 3. A missing file keeps them, and makes no part holder.
  Local file;
  double size = 0;
  if (!files::FrameOpen(self, other, path, "キャラデータファイルがみつかりません。", &file, &size)) return Return(res, 0);
  // 4. The frame: one value per key.
  for (double counter = 1; counter < size; ++counter) {
    Local key = files::ReadValue(self, other, file, 0);
    if (Eq(key, files::kFrameEnd)) break;
    switch (ToInt(key)) {
      case 0: Slot(me, instance::PartsNum) = files::ReadValue(self, other, file, 0); break;
      case 1: Slot(me, instance::HPMax) = files::ReadValue(self, other, file, 1); break;
      case 2: {
        Local at = files::ReadValue(self, other, file, 0);
        Slot(me, instance::MaskSprite) = files::ListAt(self, other, Slot(me, instance::SpriteData), Num(at));
        break;
      }
      case 3: Slot(me, instance::DrawInterpolation) = files::ReadValue(self, other, file, 0); break;
      case 4: Slot(me, instance::DollScale) = files::ReadNumber(self, other, file, 1) / 100; break;
      default: break;  // nothing more: the next byte is the next key
    }
  }
  // 5. Closed before the part holders are made; a rig of no part is no rig.
  Ext(self, other, vxe_FS_file_bin_close, file);
  if (!(Num(Slot(me, instance::PartsNum)) >= 1)) {
    files::RefuseRig(self, other, me, path, "it gives the rig no part");
    return Return(res, 0);
  }
  // 6. One part holder per part, with the part defaults.
  for (double i = 0; i < Num(Slot(me, instance::PartsNum)); ++i) {
    Local part = NewHolder(me);
    for (With w(self, other, part); w; w.Next()) Call(cvx_Script_setDefPartDataValue, self, other);
    Builtin(self, other, vxf_ds_list_add, Slot(me, instance::PartsList), part);
  }
  return res;
}

// readDollPartData(path), in the scope of the rig data holder.
CVX_SCRIPT(readDollPartData) {
  CObjInstance* me = *self;
  const ScriptValue& path = Argument(argc, args, 0);
  // 1. A missing file leaves the parts at their defaults.
  Local file;
  double size = 0;
  if (!files::FrameOpen(self, other, path, "キャラパーツデータファイルがみつかりません。", &file, &size)) return Return(res, 0);
  // 2. The frame: key, part number, value.
  for (double counter = 1; counter < size; ++counter) {
    Local key = files::ReadValue(self, other, file, 0);
    if (Eq(key, files::kFrameEnd)) break;
    const double number = files::ReadNumber(self, other, file, 0);
    // A part number outside the list names no holder: the value is read and dropped.
    CObjInstance* part = number >= 0 && number < files::ListSize(self, other, Slot(me, instance::PartsList))
                             ? files::Holder(files::ListAt(self, other, Slot(me, instance::PartsList), number))
                             : nullptr;
    const int k = ToInt(key);
    if (k < 0 || k > 4) continue;  // nothing more: the next byte is the next key
    Local value = files::ReadValue(self, other, file, k == 3 ? 2 : 0);
    if (!part) continue;
    switch (k) {
      case 0: Slot(part, instance::Parent) = value; break;
      case 1: {
        // A picture past the end of the image list: the list is cut or
        // damaged, and the part would never be drawn.
        const double pictures = files::ListSize(self, other, Slot(me, instance::SpriteData));
        if (!(Num(value) < pictures)) {
          std::string list = files::Text(path);
          const size_t slash = list.find_last_of("/\\");
          list = (slash == std::string::npos ? std::string() : list.substr(0, slash + 1)) + "image.dat";
          files::RefuseRig(self, other, me, Local(list.c_str()),
                           "it holds " + std::to_string(int64_t(pictures)) + " pictures, but part " +
                               std::to_string(int64_t(number)) + " uses picture " + std::to_string(int64_t(Num(value))));
          Ext(self, other, vxe_FS_file_bin_close, file);
          return Return(res, 0);
        }
        Slot(part, instance::Sprite) = files::ListAt(self, other, Slot(me, instance::SpriteData), Num(value));
        break;
      }
      case 2: Slot(part, instance::IsBaseDoll) = value; break;
      case 3: Slot(part, instance::ParentOffsetRate) = Num(value) / 10000; break;
      case 4: Slot(part, instance::IsApplyParentScale) = value; break;
    }
  }
  // 3.
  Ext(self, other, vxe_FS_file_bin_close, file);
  return res;
}

// writeDollBaseElem(file, key, value, selector)
CVX_SCRIPT(writeDollBaseElem) {
  const ScriptValue& file = Argument(argc, args, 0);
  files::WriteValue(self, other, file, Argument(argc, args, 1), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 2), ToInt(Argument(argc, args, 3)));
  return res;
}

// writeDollPartElem(file, key, part number, value, selector)
CVX_SCRIPT(writeDollPartElem) {
  const ScriptValue& file = Argument(argc, args, 0);
  files::WriteValue(self, other, file, Argument(argc, args, 1), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 2), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 3), ToInt(Argument(argc, args, 4)));
  return res;
}

namespace files {

bool WriteDollBaseFile(CObjInstance** self, CObjInstance** other, const ScriptValue& path, double keptParts) {
  CObjInstance* me = *self;
  // 1. Open; the version word 0.
  Local file = Ext(self, other, vxe_FS_file_bin_open, path, 1);
  WriteValue(self, other, file, 0, 1);
  // 2. Every key once, in order; one-byte values outside a byte are mended.
  auto element = [&](double key, double value, int selector, const char* what) {
    double stored = value;
    if (selector == 0 && !ByteField(self, other, value, what, &stored)) return;
    Call(cvx_Script_writeDollBaseElem, self, other, file, key, stored, selector);
  };
  element(0, keptParts, 0, "part count");
  Call(cvx_Script_writeDollBaseElem, self, other, file, 1, Slot(me, instance::HPMax), 1);
  element(2, Num(Builtin(self, other, vxf_ds_list_find_index, Slot(me, instance::SpriteData), Slot(me, instance::MaskSprite))),
          0, "mask image");
  element(3, Num(Slot(me, instance::DrawInterpolation)), 0, "draw interpolation");
  Call(cvx_Script_writeDollBaseElem, self, other, file, 4,
       Builtin(self, other, vxf_round, Num(Slot(me, instance::DollScale)) * 100), 1);
  // 3. The end byte.
  Ext(self, other, vxe_FS_file_bin_write_byte, file, kFrameEnd);
  return Closed(self, other, file, path, false);
}

bool WriteDollPartFile(CObjInstance** self, CObjInstance** other, const ScriptValue& path) {
  CObjInstance* me = *self;
  // 1. Open; the version word 0; kept parts are numbered from 0.
  Local file = Ext(self, other, vxe_FS_file_bin_open, path, 1);
  WriteValue(self, other, file, 0, 1);
  double n = 0;
  // 2. Each kept part's values that differ from the defaults.
  for (double i = 0; i < ListSize(self, other, Slot(me, instance::PartsList)); ++i) {
    if (PartDeleted(self, other, i)) continue;
    CObjInstance* part = Holder(ListAt(self, other, Slot(me, instance::PartsList), i));
    if (!part) continue;
    double number = n;
    if (ByteField(self, other, n, "part number", &number)) {
      auto element = [&](double key, double value, int selector, const char* what) {
        double stored = value;
        if (selector == 0 && !ByteField(self, other, value, what, &stored)) return;
        Call(cvx_Script_writeDollPartElem, self, other, file, key, number, stored, selector);
      };
      // A part whose parent is deleted hangs from that part's own parent (up
      // the chain), or is a root when none is kept; the kept parent's number
      // counts the kept parts before it.
      const double count = ListSize(self, other, Slot(me, instance::PartsList));
      double parent = std::nearbyint(Num(Slot(part, instance::Parent)));  // as the list look-up rounds
      for (double guard = 0; parent >= 0 && parent < count && PartDeleted(self, other, parent) && guard <= count; ++guard) {
        CObjInstance* up = Holder(ListAt(self, other, Slot(me, instance::PartsList), parent));
        parent = up ? std::nearbyint(Num(Slot(up, instance::Parent))) : -1;
      }
      if (parent >= 0 && !(parent < count && PartDeleted(self, other, parent))) {
        double d = 0;
        for (double j = 0; j < parent && j < count; ++j) d += PartDeleted(self, other, j) ? 1 : 0;
        element(0, parent - d, 0, "parent");
      }
      if (Num(Slot(part, instance::Sprite)) >= 0)
        element(1, Num(Builtin(self, other, vxf_ds_list_find_index, Slot(me, instance::SpriteData), Slot(part, instance::Sprite))),
                0, "image");
      if (Num(Slot(part, instance::IsBaseDoll)) > 0.5) element(2, Num(Slot(part, instance::IsBaseDoll)), 0, "base-body flag");
      if (Ne(Slot(part, instance::ParentOffsetRate), 1))
        element(3, Num(Slot(part, instance::ParentOffsetRate)) * 10000, 2, "offset rate");
      if (Num(Slot(part, instance::IsApplyParentScale)) > 0.5)
        element(4, Num(Slot(part, instance::IsApplyParentScale)), 0, "parent-scale flag");
    }
    n = n + 1;
  }
  // 3. The end byte.
  Ext(self, other, vxe_FS_file_bin_write_byte, file, kFrameEnd);
  return Closed(self, other, file, path, false);
}

}  // namespace files
