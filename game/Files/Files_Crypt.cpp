// Scrambled pictures (".spr"): every byte of the picture XOR one constant,
// no header. Made from a picture file; turned back into a sprite or a
// background through a temporary file, or taken from a plain picture of
// the same name when there is one.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "Files/Files_Common.h"
#include "Files/Files_Format.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_delete);
VX_USE_EXTENSION(FS_file_bin_open);
VX_USE_EXTENSION(FS_file_bin_size);
VX_USE_EXTENSION(FS_file_bin_read_byte);
VX_USE_EXTENSION(FS_file_bin_write_byte);
VX_USE_EXTENSION(FS_file_bin_close);

namespace {

// The scrambling copy from source to target; the handles live in the
// caller's dst_file and src_file. True when the target was written whole.
bool ScrambleCopy(CObjInstance** self, CObjInstance** other, const ScriptValue& source, const ScriptValue& target) {
  CObjInstance* me = *self;
  Slot(me, instance::dst_file) = Ext(self, other, vxe_FS_file_bin_open, target, 1);
  Slot(me, instance::src_file) = Ext(self, other, vxe_FS_file_bin_open, source, 0);
  const double n = std::trunc(Num(Ext(self, other, vxe_FS_file_bin_size, Slot(me, instance::src_file))));
  for (double i = 0; i < n; ++i) {
    const double b = Num(Ext(self, other, vxe_FS_file_bin_read_byte, Slot(me, instance::src_file)));
    const int64_t whole = std::isfinite(b) && std::fabs(b) < 9.0e18 ? int64_t(b) : 0;
    Ext(self, other, vxe_FS_file_bin_write_byte, Slot(me, instance::dst_file), double(whole ^ files::kScrambleKey));
  }
  Ext(self, other, vxe_FS_file_bin_close, Slot(me, instance::src_file));
  return Num(Ext(self, other, vxe_FS_file_bin_close, Slot(me, instance::dst_file))) > 0.5;
}

// The plain picture beside a name (".png", ".gif", ".jpg", ".bmp" in that
// order), or undefined.
Local PlainPicture(CObjInstance** self, CObjInstance** other, const ScriptValue& path) {
  for (const char* ending : {".png", ".gif", ".jpg", ".bmp"}) {
    Local plain = Builtin(self, other, vxf_filename_change_ext, path, ending);
    if (files::FileExists(self, other, plain)) return plain;
  }
  return Local();
}

Local TempPath(CObjInstance** self, CObjInstance** other, const ScriptValue& name) {
  return Add(Add(Global(global::tempDir), "/_temp_"), Builtin(self, other, vxf_filename_name, name));
}

// The private folder of this process, made once and removed at its exit.
struct PrivateFolder {
  std::string path;
  ~PrivateFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};
PrivateFolder g_private;

// A folder this user can write files in (made first when make is set).
bool Writable(const std::string& dir, bool make = false) {
  std::error_code ec;
  if (dir.empty()) return false;
  if (make && !std::filesystem::is_directory(dir, ec)) std::filesystem::create_directories(dir, ec);
  return std::filesystem::is_directory(dir, ec) && access(dir.c_str(), W_OK | X_OK) == 0;
}

// The user's own folder for short-lived files: the runtime folder, else the
// cache folder.
std::string UserScratchFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && Writable(runtime)) return runtime;
  const char* cache = getenv("XDG_CACHE_HOME");
  if (cache && *cache && Writable(cache, true)) return cache;
  const char* home = getenv("HOME");
  if (home && *home && Writable(std::string(home) + "/.cache", true)) return std::string(home) + "/.cache";
  return "/tmp";
}

}  // namespace

namespace files {

std::string UsableTempDir(const std::string& wanted, std::string* why) {
  if (Writable(wanted)) return wanted;
  if (g_private.path.empty()) {
    std::string pattern = UserScratchFolder() + "/varnu-XXXXXX";
    if (mkdtemp(pattern.data())) g_private.path = pattern;  // owner-only rights
  }
  if (g_private.path.empty()) return wanted;
  *why = "\"" + wanted + "\" cannot be written: the pictures' temporary copies go to \"" + g_private.path + "\"";
  return g_private.path;
}

}  // namespace files

// crypt_sprite(picture): scrambled into the picture's name with ".spr".
CVX_SCRIPT(crypt_sprite) {
  const ScriptValue& picture = Argument(argc, args, 0);
  return Return(res, Call(cvx_Script_crypt_sprite_with_name, self, other, picture,
                          Builtin(self, other, vxf_filename_change_ext, picture, ".spr")));
}

// crypt_sprite_with_name(picture, target): 1 when written, 0 without a
// picture or when the target could not be written.
CVX_SCRIPT(crypt_sprite_with_name) {
  const ScriptValue& picture = Argument(argc, args, 0);
  if (!files::FileExists(self, other, picture)) return Return(res, 0);
  return Return(res, ScrambleCopy(self, other, picture, Argument(argc, args, 1)) ? 1 : 0);
}

// decrypt_sprite_add(name, frames, removeback, smooth, xorig, yorig): the
// sprite of a name below the data root, or sprNotFound; -1 for a file that
// is no plain file or larger than kPictureLimit.
CVX_SCRIPT(decrypt_sprite_add) {
  const ScriptValue& name = Argument(argc, args, 0);
  auto add = [&](const ScriptValue& file) {
    return Builtin(self, other, vxf_sprite_add, file, Argument(argc, args, 1), Argument(argc, args, 2),
                   Argument(argc, args, 3), Argument(argc, args, 4), Argument(argc, args, 5));
  };
  // 1.
  Local path = files::RootPath(name);
  Local temp = TempPath(self, other, name);
  // 2. A plain picture wins.
  Local plain = PlainPicture(self, other, path);
  if (plain.Value().Kind() == VALUE_STRING) return Return(res, add(plain));
  // 3. The scrambled file, through the temporary one; one that is no plain
  // file or far too large is not copied (a picture that does not load).
  if (const std::string unfit = files::Unfit(path, files::kPictureLimit); !unfit.empty()) {
    files::Trace(self, other, Add(Add(path, ": "), unfit.c_str()));
    return Return(res, -1);
  }
  if (files::FileExists(self, other, path)) {
    ScrambleCopy(self, other, path, temp);
    if (files::FileExists(self, other, temp)) {
      Local made = add(temp);
      Ext(self, other, vxe_FS_file_delete, temp);
      return Return(res, std::move(made));
    }
    files::ShowMessage(self, other, Add(temp, "が見つかりませんでした"));
    return Return(res, sprite::sprNotFound);
  }
  // 4.
  files::ShowMessage(self, other, Add(path, "が見つかりませんでした"));
  return Return(res, sprite::sprNotFound);
}

// decrypt_background_add(name, removeback, smooth): the background, or
// bgNotFound without a message; -1 for a picture that does not decode, is
// no plain file or is larger than kPictureLimit.
CVX_SCRIPT(decrypt_background_add) {
  const ScriptValue& name = Argument(argc, args, 0);
  auto add = [&](const ScriptValue& file) {
    return Builtin(self, other, vxf_background_add, file, Argument(argc, args, 1), Argument(argc, args, 2));
  };
  Local path = files::RootPath(name);
  Local temp = TempPath(self, other, name);
  Local plain = PlainPicture(self, other, path);
  if (plain.Value().Kind() == VALUE_STRING) return Return(res, add(plain));
  if (const std::string unfit = files::Unfit(path, files::kPictureLimit); !unfit.empty()) {
    files::Trace(self, other, Add(Add(path, ": "), unfit.c_str()));
    return Return(res, -1);
  }
  if (!files::FileExists(self, other, path)) return Return(res, background::bgNotFound);
  ScrambleCopy(self, other, path, temp);
  // A copy that does not decode gives -1 before the runner sees it as a
  // background: its message would name the copy, not the damaged file
  // (the sprite loader says nothing; the caller names the file).
  Local probe = Builtin(self, other, vxf_sprite_add, temp, 1, 0, 0, 0, 0);
  Local made = -1.0;
  if (!Lt(probe, 0)) {
    Builtin(self, other, vxf_sprite_delete, probe);
    made = add(temp);
  }
  Ext(self, other, vxe_FS_file_delete, temp);
  return Return(res, std::move(made));
}
