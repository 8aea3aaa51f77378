// A rig's image list "image.dat": one picture a line, "frames,xorig,yorig,name",
// the name appended to the rig's folder. Positions in the list are what the
// base and part files store.
#include <filesystem>
#include <system_error>

#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_text_open_read);
VX_USE_EXTENSION(FS_file_text_open_write);
VX_USE_EXTENSION(FS_file_text_eoln);
VX_USE_EXTENSION(FS_file_text_eof);
VX_USE_EXTENSION(FS_file_text_read_string);
VX_USE_EXTENSION(FS_file_text_readln);
VX_USE_EXTENSION(FS_file_text_write_string);
VX_USE_EXTENSION(FS_file_text_writeln);
VX_USE_EXTENSION(FS_file_text_close);

// readImageData(folder), in the scope of the rig data holder.
CVX_SCRIPT(readImageData) {
  CObjInstance* me = *self;
  const ScriptValue& folder = Argument(argc, args, 0);
  // The two lists exist even without a file, so later look-ups find them empty.
  Slot(me, instance::SpriteData) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::SpriteFileNameData) = Builtin(self, other, vxf_ds_list_create);
  // 1. A missing file: its message.
  if (!files::FileExists(self, other, files::RootPath(Add(folder, "/image.dat")))) {
    files::ShowMessage(self, other, "画像情報データがみつかりません。");
    return Return(res, 0);
  }
  // A list that is no plain file, or far too large, refuses the rig unread.
  if (const std::string unfit = files::Unfit(files::RootPath(Add(folder, "/image.dat")), files::kDataFileLimit);
      !unfit.empty()) {
    files::RefuseRig(self, other, me, Add(folder, "/image.dat"), unfit);
    return Return(res, 0);
  }
  // 2.
  Local file = Ext(self, other, vxe_FS_file_text_open_read, files::RootPath(Add(folder, "/image.dat")));
  // 3. Up to the first empty line or the end.
  while (!(Num(Ext(self, other, vxe_FS_file_text_eoln, file)) > 0.5) &&
         !(Num(Ext(self, other, vxe_FS_file_text_eof, file)) > 0.5)) {
    Local line = Ext(self, other, vxe_FS_file_text_read_string, file);
    // 3.2 Frame count and origin: the digits of the first three fields.
    double field[3];
    for (double& value : field) {
      Local p = Builtin(self, other, vxf_string_pos, ",", line);
      Local part = Builtin(self, other, vxf_string_copy, line, 1, p);
      line = Builtin(self, other, vxf_string_replace, line, part, "");
      Local digits = Builtin(self, other, vxf_string_digits, part);
      value = Eq(digits, "") ? 0 : Num(Builtin(self, other, vxf_real, digits));
    }
    // 3.3 The name: the rest of the line.
    Local name = Builtin(self, other, vxf_string_replace, line, "\r\n", "");
    // 3.4 "[a]" in the name turns background removal off.
    const double removeBack = Num(Builtin(self, other, vxf_string_count, "[a]", name)) == 0 ? 1 : 0;
    // 3.5 The picture; a name that would leave the rig's folder is refused
    // with an error and keeps the not-found picture at its position.
    Local made;
    const std::string unfit = files::StoredPictureName(files::Text(name))
                                  ? files::Unfit(files::RootPath(Add(folder, name)), files::kPictureLimit)
                                  : "";
    if (!unfit.empty()) {
      // Never unscrambled: a picture of gigabytes would hold the game for hours.
      files::RefuseRig(self, other, me, Add(folder, name), unfit);
      made = -1.0;
    } else if (files::StoredPictureName(files::Text(name))) {
      made = Call(cvx_Script_decrypt_sprite_add, self, other, Add(folder, name), field[0], removeBack, 0, field[1],
                    field[2]);
    } else {
      const std::string text = "refused picture name \"" + files::Text(name) + "\" in \"" + files::Text(folder) +
                               "/image.dat\": it leaves the rig's folder";
      Builtin(self, other, vxf_show_error, text.c_str(), 0);
      made = sprite::sprNotFound;
    }
    // A picture that is there but cannot be read leaves the rig without it.
    if (Num(made) < 0) files::RefuseRig(self, other, me, Add(folder, name), "the picture cannot be read");
    // 3.6
    Builtin(self, other, vxf_ds_list_add, Slot(me, instance::SpriteData), made);
    Builtin(self, other, vxf_ds_list_add, Slot(me, instance::SpriteFileNameData), name);
    // 3.7
    Ext(self, other, vxe_FS_file_text_readln, file);
  }
  // 4.
  Ext(self, other, vxe_FS_file_text_close, file);
  return res;
}

namespace files {

bool WriteImageList(CObjInstance** self, CObjInstance** other, const ScriptValue& chosenPath, const ScriptValue& pictures) {
  CObjInstance* me = *self;
  Local dir = Builtin(self, other, vxf_filename_dir, chosenPath);
  Local from = Builtin(self, other, vxf_filename_dir, pictures);
  // 1.
  bool written = true;
  Local file = Ext(self, other, vxe_FS_file_text_open_write, Add(dir, "/image.dat"));
  // 2. In list order, each picture scrambled beside the list (into the
  // same subfolder): the PNG beside the chosen name, else the one the rig
  // was loaded from in its own folder (its PNG, or its scrambled file as
  // it is), so that a rig saved into another folder takes its pictures.
  for (double i = 0; i < ListSize(self, other, Slot(me, instance::SpriteData)); ++i) {
    Local sprite = ListAt(self, other, Slot(me, instance::SpriteData), i);
    Local name = ListAt(self, other, Slot(me, instance::SpriteFileNameData), i);
    if (StoredPictureName(Text(name))) {
      const PictureSource source = PictureFrom(Text(name), Text(from), Text(Slot(me, instance::DollDirectory)));
      Local target = Builtin(self, other, vxf_filename_change_ext, Add(Add(dir, "/"), name), ".spr");
      if (!source.path.empty()) {  // a subfolder of the name is made first
        std::string path = Text(target);
        for (char& c : path) c = c == '\\' ? '/' : c;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        bool ok = true;
        if (!written) {
        } else if (source.scramble) {
          ok = Truth(Call(cvx_Script_crypt_sprite_with_name, self, other, Local(source.path.c_str()), Local(path.c_str())));
        } else if (!std::filesystem::equivalent(source.path, path, ec)) {
          ok = CopyWithin(source.path, path);
        }
        if (!ok) {
          NoteFailedFile(Local(path.c_str()));
          written = false;
        }
      }
    } else {
      Trace(self, other, Add(Add(Literal("refused picture name \""), Str(name)), "\""));
    }
    Local line = Add(Add(Add(Add(Add(Add(Str(Builtin(self, other, vxf_sprite_get_number, sprite)), ","),
                                     Str(Builtin(self, other, vxf_sprite_get_xoffset, sprite))), ","),
                             Str(Builtin(self, other, vxf_sprite_get_yoffset, sprite))), ","),
                     Str(name));
    Ext(self, other, vxe_FS_file_text_write_string, file, line);
    Ext(self, other, vxe_FS_file_text_writeln, file);
  }
  // 3.
  const bool closed = Closed(self, other, file, Add(dir, "/image.dat"), true);
  return written && closed;
}

}  // namespace files
